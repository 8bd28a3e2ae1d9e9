// Files dropped on the program in Explorer: .lrc files converted beside themselves when the
// plug-in would reject them, every other file checked.
#include "lyrictool/arguments.h"
#include "lyrictool/charsets.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/files.h"
#include "lyrictool/lyric_check.h"
#include "settings/settings.h"

bool LooksLikeDroppedFiles(int argc, char** argv) {
    return argc >= 1 && argv[0][0] != '-' && FileExists(argv[0]);
}

int RunDroppedFiles(int count, char** files) {
    // Explorer passes no options: the charset is the one of the plugin.ini beside the program,
    // which ships beside the plug-in, else Western.
    LoadIniBesideProgram();
    ConvertOptions options = {CodePageOfRow(CharsetRowIndex(Settings.Language)), false};
    bool all = true;
    for (int i = 0; i < count; ++i) {
        std::string path = files[i];
        if (i > 0) {
            Say("");
        }
        if (Extension(path) == ".lrc") {
            std::string what;
            BesideOutcome outcome = ConvertBeside(path, options, &what);
            Say(path + ":");
            Say("  " + what);
            all = all && outcome != BesideFailed;
        } else {
            all = CheckOne(path, true) && all;
        }
    }
    return all ? ExitShown : ExitNotShown;
}
