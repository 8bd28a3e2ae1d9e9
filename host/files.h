// Files and folders for the stand-in host and the programs built on it: the tests, the demo and
// the benchmark. Paths are Windows paths; folders end in a backslash.
#pragma once
#include <string>

// Makes every folder of `path` up to its last backslash; drive roots already exist.
void MakeFolders(const std::string& path);
// The whole file, written anew (its folders made first); false when it cannot be written fully.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// The whole file appended to `bytes`; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* bytes);
bool HostFileExists(const std::string& path);
// A fresh, empty folder in the temporary folder, named `prefix` and something unique.
std::string NewTempFolder(const char* prefix);
// An absolute path of the build machine ("/home/...") as Wine names it (drive Z:); any other
// path unchanged.
std::string WindowsPath(const std::string& path);
// `path` with a trailing backslash (the empty text stays empty).
std::string AsFolder(const std::string& path);
