// Files for the lyric tests, written once for both builds: real files under a fresh temporary
// folder on Wine, the in-memory stand-in in the native sanitizer build.
#pragma once
#include <string>

// A fresh, empty folder for one test, as a Windows path ending in a backslash. On Wine it lies in
// the test program's own folder, which goes when the program ends, and every name on its path
// is an 8.3 name, so the short path of any file below it leads back to that file.
std::string NewTestRoot();
// Writes the bytes to the file, making its folders as needed.
void WriteTestFile(const std::string& path, const std::string& bytes);
void RemoveTestFile(const std::string& path);
// The file's bytes; empty when it cannot be opened.
std::string ReadTestFile(const std::string& path);
// True when no open handle holds the file (every reader must close what it opens).
bool NoOneHoldsTestFile(const std::string& path);
// The audio of an MP3 file: `frames` silent MPEG 1 layer III frames (128 kbit/s, 44.1 kHz).
std::string MpegAudio(int frames);
