#include "lyrictool/arguments.h"
#include <windows.h>
#include "lyrictool/charsets.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {
// The plugin.ini section: the plug-in's description.
const char SettingsSection[] = "Sorivel";

// Hands a plugin.ini to the plug-in's own loader, which takes an ANSI full path.
bool LoadSettingsFrom(const std::string& path) {
    std::string full = FullPathOf(path);
    std::string ansi;
    if (full.empty() || !PluginPath(full, &ansi) || ansi.size() >= MAX_PATH) {
        return false;
    }
    LoadSettingsFromFile(ansi.c_str(), SettingsSection, false);
    return true;
}
} // namespace

bool ParseArguments(int argc, char** argv, const char* accepted, Arguments* a) {
    *a = Arguments{};
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        bool valued = arg == "--charset" || arg == "--ini";
        if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
            std::string key = " " + arg + " ";
            if (std::string(" ").append(accepted).append(" ").find(key) == std::string::npos) {
                SayError("unknown option " + arg + " (see --help)");
                return false;
            }
            if (valued) {
                if (i + 1 >= argc) {
                    SayError(arg + " needs a value (see --help)");
                    return false;
                }
                (arg == "--charset" ? a->Charset : a->Ini) = argv[++i];
            }
            a->Replace |= arg == "--replace";
            a->Force |= arg == "--force";
            a->ReplaceV1 |= arg == "--replace-v1";
            a->All |= arg == "--all";
            a->Help |= arg == "--help";
            continue;
        }
        if (arg == "-h" || arg == "/?") {
            a->Help = true;
            continue;
        }
        a->Plain.push_back(arg);
    }
    return true;
}

bool Usage(const Arguments& a, size_t least, size_t most, const char* help) {
    if (a.Help) {
        SayText(help);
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
    if (!program.empty() && FileExists(ini)) {
        LoadSettingsFrom(ini);
    }
}

bool ChooseCodePage(const Arguments& a, ConvertOptions* options) {
    int row = CharsetRowIndex(Settings.Language);
    if (!a.Charset.empty()) {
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

std::string CharsetList() {
    std::string text;
    for (int row = 0; row < CharsetCount; ++row) {
        text += "\r\n  " + std::to_string(row) + "  " + CharsetTable[row].Name;
    }
    return text + "\r\n";
}
