// check FILE...: will the plug-in show these lyrics, and if not, why?
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/lyric_check.h"

namespace {
const char CheckHelp[] =
    "usage: sorivel-lyrics check FILE...\r\n"
    "\r\n"
    "Tells for each lyric file (.txt, .lrc) or song (.mp3, its Lyrics3 tag) whether the plug-in\r\n"
    "will show it, the message it shows when not, the timeline it builds, and every line that\r\n"
    "it loses or changes, with line numbers.\r\n"
    "Exit status: 0 when every file will show, 1 when one will not, 2 on a usage error.\r\n";
} // namespace

int RunCheck(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help", &a) || !Usage(a, 1, 1u << 30, CheckHelp)) {
        return UsageStatus(a);
    }
    bool all = true;
    for (size_t i = 0; i < a.Plain.size(); ++i) {
        if (i > 0) {
            Say("");
        }
        all = CheckOne(a.Plain[i], false) && all;
    }
    return all ? ExitShown : ExitNotShown;
}
