// Where the program's text goes. Text is UTF-8 inside the program: a console is written with
// WriteConsoleW, so every character shows whatever the console's code page; a file or pipe gets
// the UTF-8 bytes. For files dropped on the program in Explorer, the text is kept in a buffer
// instead and shown in one window at the end.
#pragma once
#include <windows.h>
#include <string>

extern bool OutputBuffered;
extern std::string OutputBuffer;

// A line of the account on standard output, with its line end.
void Say(const std::string& line);
// A line on standard error, after the program's name.
void SayError(const std::string& line);
// Text as it stands (help texts, a lyric), on standard output.
void SayText(const std::string& text);
// True when the standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) is a console rather than a
// file or pipe.
bool OutputIsConsole(DWORD which);
