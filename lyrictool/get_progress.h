// The get job on a console: one line that changes in place, or plain lines when the output is
// a file or a pipe.
#pragma once
#include <windows.h>
#include <cstddef>
#include "lyrictool/get.h"

struct ConsoleProgress {
    bool Live; // standard output is a console: the line is rewritten in place
    HANDLE Out;
    size_t Counts[GetOutcomeCount];
    size_t Drawn; // characters of the line last drawn, to blank what a shorter one leaves
};

void StartConsoleProgress(ConsoleProgress* progress);
GetWatcher ConsoleWatcher(ConsoleProgress* progress);
// Clears the live line, so that what follows starts on a clean line.
void EndConsoleProgress(ConsoleProgress* progress);
