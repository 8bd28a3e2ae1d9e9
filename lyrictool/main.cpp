// sorivel-lyrics: checks, converts and embeds lyrics with the plug-in's own lyric code, so that
// what it says is what the plug-in will do.
#include <windows.h>
#include <string>
#include <vector>
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "lyrictool/get.h"
#include "lyrictool/song_files.h"
#include "lyrictool/unicode.h"

namespace {
typedef int (*Command)(int argc, char** argv);

struct CommandRow {
    const char* Name;
    Command Run;
};

const CommandRow CommandTable[] = {
    {"check", RunCheck}, {"convert", RunConvert}, {"embed", RunEmbed}, {"extract", RunExtract},
    {"strip", RunStrip}, {"where", RunWhere},     {"get", RunGet},     {"help", RunHelp},
    {"--help", RunHelp}, {"-h", RunHelp},         {"/?", RunHelp},
};

// Commands match without case ("Check" as typed in a hurry); ASCII only, as the names are.
bool SameWord(const char* typed, const char* name) {
    for (; *typed && *name; ++typed, ++name) {
        char c = *typed >= 'A' && *typed <= 'Z' ? static_cast<char>(*typed - 'A' + 'a') : *typed;
        if (c != *name) {
            return false;
        }
    }
    return *typed == *name;
}

// True when the console was made for this process alone: Explorer started it, and the window
// would vanish with the program's last word.
bool OwnsItsConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void ShowMessage(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, Widen(text).c_str(), L"sorivel-lyrics", MB_OK | icon);
}

// Songs and folders among the files go to get; lyric files keep their check and conversion.
void SplitDropped(int count, char** files, std::vector<char*>* songs, std::vector<char*>* lyrics) {
    for (int i = 0; i < count; ++i) {
        (IsFolder(files[i]) || IsSongFile(files[i]) ? songs : lyrics)->push_back(files[i]);
    }
}

int Worse(int a, int b) {
    return a > b ? a : b;
}

int RunDropped(int count, char** files) {
    // The console Explorer opened would only flash: get shows a window of its own, and the
    // account of lyric files goes into a message box (RunDroppedFiles).
    FreeConsole();
    std::vector<char*> songs, lyrics;
    SplitDropped(count, files, &songs, &lyrics);
    int status = ExitShown;
    if (!songs.empty()) {
        status = RunGetWindow(std::vector<std::string>(songs.begin(), songs.end()));
    }
    if (!lyrics.empty()) {
        status =
            Worse(status, RunDroppedFiles(static_cast<int>(lyrics.size()), lyrics.data(), true));
    }
    return status;
}

// The same list named in a command prompt: get on the songs and folders, on this console.
int RunListed(int count, char** files) {
    std::vector<char*> songs, lyrics;
    SplitDropped(count, files, &songs, &lyrics);
    int status = ExitShown;
    if (!songs.empty()) {
        status = RunGet(static_cast<int>(songs.size()), songs.data());
    }
    if (!lyrics.empty()) {
        status =
            Worse(status, RunDroppedFiles(static_cast<int>(lyrics.size()), lyrics.data(), false));
    }
    return status;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        if (OwnsItsConsole()) {
            FreeConsole();
            ShowMessage("sorivel-lyrics is a console program: drop your music folder (or songs) "
                        "on it to get a lyric for every song, lyric files (.txt, .lrc) to check "
                        "them, or run it in a command prompt; \"sorivel-lyrics --help\" lists its "
                        "commands.",
                        MB_ICONINFORMATION);
            return ExitUsage;
        }
        RunHelp(0, nullptr);
        return ExitUsage;
    }
    for (const CommandRow& row : CommandTable) {
        if (SameWord(argv[1], row.Name)) {
            return row.Run(argc - 2, argv + 2);
        }
    }
    if (LooksLikeDroppedFiles(argc - 1, argv + 1)) {
        return OwnsItsConsole() ? RunDropped(argc - 1, argv + 1) : RunListed(argc - 1, argv + 1);
    }
    // A console of its own vanishes with the program: the word goes into a window instead.
    if (OwnsItsConsole()) {
        FreeConsole();
        ShowMessage(std::string("sorivel-lyrics cannot find ") + argv[1] +
                        "; drop your music folder, songs or lyric files (.txt, .lrc) on it.",
                    MB_ICONWARNING);
        return ExitUsage;
    }
    SayError(std::string("unknown command '") + argv[1] + "' (see --help)");
    return ExitUsage;
}
} // namespace

// The wide entry point (linked with -municode): the runtime hands over the UTF-16 command line,
// split as the narrow one is, so every character of every name arrives; the narrow argv holds
// them in the ANSI code page, '?' for the rest. The commands take them as UTF-8.
int wmain(int argc, wchar_t** wargv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(Utf8Of(std::wstring(wargv[i])));
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    return Run(argc, argv.data());
}
