// One command's command line: its plain arguments and the options it takes, and the settings
// and charset those options choose.
#pragma once
#include <string>
#include <vector>
#include "lyrictool/convert.h"

struct Arguments {
    std::vector<std::string> Plain;
    std::string Charset;
    std::string Ini;
    bool Replace;
    bool Force;
    bool ReplaceV1;
    bool All;
    bool Help;
};

// Parses the arguments with the options `accepted` (names separated by spaces); false, with the
// mistake said, for anything else.
bool ParseArguments(int argc, char** argv, const char* accepted, Arguments* a);
// False when the command is not to run: help was asked for (and is shown, with the --charset and
// --ini options and the list of charsets when `charsets`), or the number of plain arguments is
// outside [least, most] (and that is said).
bool Usage(const Arguments& a, size_t least, size_t most, const char* help, bool charsets = false);
// The exit status after Usage refused: 0 for help, the usage error otherwise.
int UsageStatus(const Arguments& a);
// Settings from --ini into the plug-in's own record, read by the plug-in's own loader.
bool LoadIni(const Arguments& a);
// Reads the plugin.ini beside the program, which ships beside the plug-in, when there is one.
void LoadIniBesideProgram();
// The code page for --charset, else the language of the settings loaded, else Western.
bool ChooseCodePage(const Arguments& a, ConvertOptions* options);
