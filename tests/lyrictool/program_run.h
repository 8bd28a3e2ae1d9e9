// Runs sorivel-lyrics as a user runs it, for the tests of its commands: arguments and names in
// UTF-8, handed over on a UTF-16 command line, output captured from a file.
#pragma once
#ifdef _WIN32
#include <string>
#include <vector>

struct ProgramRun {
    int status;
    std::string output; // standard output and standard error together, as written
};

// The program under test as a Windows path.
std::string ProgramPath();
// Runs the program (or `program`, when given) with the arguments, in `folder` when given.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& folder = "",
                      const std::string& program = "");
bool Has(const ProgramRun& run, const std::string& text);

// Files with names in UTF-8, through the wide calls.
std::wstring WideOf(const std::string& utf8);
void WriteNamedFile(const std::string& path, const std::string& bytes);
std::string ReadNamedFile(const std::string& path);
bool NamedFileExists(const std::string& path);
// A fresh folder for one test whose own name is a short (8.3) name. Wine makes short names from
// a hash of the long one, and among the thousands of test folders two share one now and then:
// a path through such a folder has no short name that leads back to it, as it always does on a
// Windows disk. Below this folder every short name is unique again.
std::string NewShortNamedRoot();
#endif
