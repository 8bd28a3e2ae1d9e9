/*
 * Turns one command's argument list into an Arguments record and, from that, into loaded settings
 * and a code page. The commands call ParseArguments first, then Usage, which handles help and the
 * argument count; when either refuses, UsageStatus gives the exit status. LoadIni has to run
 * before ChooseCodePage, because the two meet only in the global Settings: one fills it, the other
 * reads its Language when --charset is absent. Mistakes are reported where they are found, so a
 * caller that gets false has only to return a status.
 */
#include "lyrictool/arguments.h"
#include <windows.h>
#include "lyrictool/charsets.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {
// Ends without a line break because CharsetList starts each of its lines with one.
const char CharsetHelp[] =
    "\r\n"
    "  --charset NAME  the charset the plug-in draws with (its Language preference), as\r\n"
    "                  --charset NAME or --charset=NAME: a name of the list below, case\r\n"
    "                  ignored, a prefix only one of the first names has, the row's number,\r\n"
    "                  or its code page (1251, cp1251, windows-1251)\r\n"
    "  --ini FILE      take the charset from this plugin.ini (default: Western)\r\n"
    "\r\n"
    "Charsets (number, the preferences' name, the usual names):";

// The plugin.ini section: the plug-in's description.
const char SettingsSection[] = "Sorivel";

// Hands a plugin.ini to the plug-in's own loader, which takes an ANSI full path.
bool LoadSettingsFrom(const std::string& path) {
    // The path must be full, have an ANSI form and leave room for the closing zero within
    // MAX_PATH, so 259 bytes is the longest accepted. True means that the loader was called, not
    // that the file held any settings.
    std::string full = FullPathOf(path);
    std::string ansi;
    if (full.empty() || !PluginPath(full, &ansi) || ansi.size() >= MAX_PATH) {
        return false;
    }
    LoadSettingsFromFile(ansi.c_str(), SettingsSection, false);
    return true;
}

// One row a line, "  13  Russian: Russian, Cyrillic, cp1251", wrapped within 79 columns.
std::string CharsetList() {
    std::string text;
    for (int row = 0; row < CharsetCount; ++row) {
        int codePage = CodePageOfRow(row);
        std::string names = std::string(CharsetAliases(row)) +
                            (codePage ? ", cp" + std::to_string(codePage) : ", the OEM code page");
        std::string line =
            "  " + std::to_string(row) + (row < 10 ? "   " : "  ") + CharsetTable[row].Name + ":";
        size_t at = 0;
        while (at < names.size()) {
            // Splitting only at ", " keeps a name such as "Simplified Chinese" on one line. Each
            // piece keeps its comma, so the row of code page 1251 gives "Russian,", "Cyrillic,"
            // and "cp1251".
            size_t end = names.find(", ", at);
            std::string word = names.substr(at, end == std::string::npos ? end : end + 1 - at);
            at = end == std::string::npos ? names.size() : end + 2;
            if (line.size() + 1 + word.size() > 79) {
                text += "\r\n" + line;
                line = "       ";
            }
            line += " " + word;
        }
        text += "\r\n" + line;
    }
    return text + "\r\n";
}
} // namespace

// argv must start at the command's first own argument, since index 0 is parsed like the rest. Help
// does not end the loop, so a mistake after it still makes the result false. A repeated --charset
// or --ini keeps its last value.
bool ParseArguments(int argc, char** argv, const char* accepted, Arguments* a) {
    *a = Arguments{};
    bool optionsEnd = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-') {
            if (arg == "/?" && !optionsEnd) {
                a->Help = true;
            } else {
                a->Plain.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnd = true; // what follows are names, even those that start with '-'
            continue;
        }
        if (arg == "-h") {
            a->Help = true;
            continue;
        }
        // A single dash, or one before a word, is no option here and no name a user means.
        if (arg.size() < 3 || arg[1] != '-') {
            SayError("unknown option " + arg +
                     " (see --help; a file name that starts with '-' goes after --)");
            return false;
        }
        // --charset=X and --charset X alike.
        size_t equals = arg.find('=');
        // Cut at the first '=', so a value may hold more of them: "--ini=C:\a=b.ini" gives the
        // value "C:\a=b.ini". Without '=' the key is the whole argument.
        std::string key = arg.substr(0, equals);
        bool valued = key == "--charset" || key == "--ini";
        // The spaces around both strings make only whole names match: "--replace" is not found in
        // a list that holds just "--replace-v1". An option that takes no value is refused with
        // one, as in "--force=1".
        if (std::string(" ").append(accepted).append(" ").find(" " + key + " ") ==
                std::string::npos ||
            (!valued && equals != std::string::npos)) {
            SayError("unknown option " + arg + " (see --help)");
            return false;
        }
        if (valued) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                // Advancing i here keeps the value from being parsed again as an argument of its
                // own.
                value = argv[++i];
            }
            if (value.empty()) {
                SayError(key + " needs a value (see --help)");
                return false;
            }
            (key == "--charset" ? a->Charset : a->Ini) = value;
        }
        a->Replace |= key == "--replace";
        a->Force |= key == "--force";
        a->ReplaceV1 |= key == "--replace-v1";
        a->All |= key == "--all";
        a->Help |= key == "--help";
    }
    return true;
}

bool Usage(const Arguments& a, size_t least, size_t most, const char* help, bool charsets) {
    // Tested before the count, so that "check --help" without a file shows the help and not an
    // error.
    if (a.Help) {
        SayText(charsets ? std::string(help) + CharsetHelp + CharsetList() : std::string(help));
        return false;
    }
    if (a.Plain.size() < least || a.Plain.size() > most) {
        SayError("wrong number of arguments (see --help)");
        return false;
    }
    return true;
}

int UsageStatus(const Arguments& a) {
    return a.Help ? ExitShown : ExitUsage;
}

bool LoadIni(const Arguments& a) {
    // Without --ini the settings stay as they are, which is no failure.
    if (a.Ini.empty()) {
        return true;
    }
    if (!FileExists(a.Ini)) {
        SayError("cannot find " + a.Ini);
        return false;
    }
    // The profile calls look for a bare name in the Windows folder, not here: a full path.
    if (!LoadSettingsFrom(a.Ini)) {
        SayError("cannot use " + a.Ini +
                 ": the plug-in's settings reader cannot be given its path");
        return false;
    }
    return true;
}

void LoadIniBesideProgram() {
    std::string program = ProgramFile();
    std::string ini = FolderOf(program) + "plugin.ini";
    // An empty program path would leave a bare "plugin.ini", hence the first test. A file that is
    // absent or cannot be loaded is passed over silently, as nobody asked for it by name.
    if (!program.empty() && FileExists(ini)) {
        LoadSettingsFrom(ini);
    }
}

bool ChooseCodePage(const Arguments& a, ConvertOptions* options) {
    int row = CharsetRowIndex(Settings.Language);
    if (!a.Charset.empty()) {
        // An explicit --charset overrides the loaded language. "13" and "cp1251" both lead to row
        // 13 and so to code page 1251; the OEM row gives 0, which EncodeInCodePage resolves on the
        // running system.
        row = FindCharsetRow(a.Charset.c_str());
        if (row < 0) {
            SayError("unknown charset '" + a.Charset + "' (see --help for the 17 names)");
            return false;
        }
    }
    options->CodePage = CodePageOfRow(row);
    options->Replace = a.Replace;
    return true;
}
