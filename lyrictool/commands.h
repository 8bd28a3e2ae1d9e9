// The commands of sorivel-lyrics, one file each (command_<name>.cpp). Each takes its own
// arguments (the command name not included) as UTF-8 and returns the program's exit status.
#pragma once
#include <string>
#include <vector>

enum ExitStatus : int {
    ExitShown = 0,    // every file will show, or the command did what it was asked
    ExitNotShown = 1, // a file will not show, or the command failed and changed nothing
    ExitUsage = 2,    // the command line is wrong
};

int RunCheck(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunEmbed(int argc, char** argv);
int RunExtract(int argc, char** argv);
int RunStrip(int argc, char** argv);
int RunWhere(int argc, char** argv);
int RunGet(int argc, char** argv);
// The program's own --help and the list of commands.
int RunHelp(int argc, char** argv);

// Files dropped on the program: .lrc files are converted beside themselves when the plug-in
// would reject them, every other file is checked; a short account of each and a summary, on the
// console or, `inWindow`, in one message box that fits on the screen.
int RunDroppedFiles(int count, char** files, bool inWindow);

enum DroppedOutcome { DroppedShows, DroppedConverted, DroppedProblem };
struct DroppedAccount {
    std::string Text; // what was said about the file, line ends included
    DroppedOutcome Outcome;
};
// The summary line and, within `lineBudget` lines, the accounts of the files the plug-in does
// not show, then the others, then how many more there are. A budget of 1 gives the line alone.
std::string DroppedSummary(const std::vector<DroppedAccount>& accounts, int lineBudget);
bool HasProblems(const std::vector<DroppedAccount>& accounts);

// True when the command line is a list of files rather than a command: what Explorer passes.
bool LooksLikeDroppedFiles(int argc, char** argv);
