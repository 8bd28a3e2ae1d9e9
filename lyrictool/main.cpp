// sorivel-lyrics: checks, converts and embeds lyrics with the plug-in's own lyric code, so that
// what it says is what the plug-in will do.
#include <windows.h>
#include <cstring>
#include "lyrictool/commands.h"

namespace {
typedef int (*Command)(int argc, char** argv);

struct CommandRow {
    const char* Name;
    Command Run;
};

const CommandRow CommandTable[] = {
    {"check", RunCheck}, {"convert", RunConvert}, {"embed", RunEmbed}, {"extract", RunExtract},
    {"strip", RunStrip}, {"where", RunWhere},     {"help", RunHelp},   {"--help", RunHelp},
    {"-h", RunHelp},     {"/?", RunHelp},
};

// True when the console was made for this process alone: Explorer started it, and the window
// would vanish with the program's last word.
bool OwnsItsConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

int RunDropped(int count, char** files) {
    // The console Explorer opened would only flash; the account goes into a message box.
    FreeConsole();
    OutputBuffered = true;
    int status = RunDroppedFiles(count, files);
    MessageBoxA(nullptr, OutputBuffer.c_str(), "sorivel-lyrics",
                MB_OK | (status == ExitShown ? MB_ICONINFORMATION : MB_ICONWARNING));
    return status;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        if (OwnsItsConsole()) {
            FreeConsole();
            MessageBoxA(nullptr,
                        "sorivel-lyrics is a console program: drop lyric files (.txt, .lrc) or "
                        "songs (.mp3) on it to check them, or run it in a command prompt; "
                        "\"sorivel-lyrics --help\" lists its commands.",
                        "sorivel-lyrics", MB_OK | MB_ICONINFORMATION);
            return ExitUsage;
        }
        RunHelp(0, nullptr);
        return ExitUsage;
    }
    for (const CommandRow& row : CommandTable) {
        if (strcmp(argv[1], row.Name) == 0) {
            return row.Run(argc - 2, argv + 2);
        }
    }
    if (LooksLikeDroppedFiles(argc - 1, argv + 1)) {
        return OwnsItsConsole() ? RunDropped(argc - 1, argv + 1)
                                : RunDroppedFiles(argc - 1, argv + 1);
    }
    SayError(std::string("unknown command '") + argv[1] + "' (see --help)");
    return ExitUsage;
}
