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
#endif
