// check FILE...: will the plug-in show these lyrics, and if not, why?
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/lyric_check.h"

namespace {
const char CheckHelp[] =
    "usage: sorivel-lyrics check FILE... [options]\r\n"
    "\r\n"
    "Tells for each lyric file (.txt, .lrc) or song (.mp3, its Lyrics3 tag) whether the plug-in\r\n"
    "will show it, the message it shows when not, the timeline it builds (its text as the\r\n"
    "plug-in draws it with the charset), and every line that it loses or changes, with line\r\n"
    "numbers: the timed lines the file holds (in every LRC form) against what the plug-in\r\n"
    "shows, lines it never shows and lines that share a second.\r\n"
    "Exit status: 0 when every file will show, 1 when one will not, 2 on a usage error.\r\n";
} // namespace

// Files are checked in the order given, with a blank line between reports. The settings are loaded
// once, before the loop, so one code page serves them all.
int RunCheck(int argc, char** argv) {
    Arguments a;
    // Usage reads what ParseArguments filled in, so it must come second; 1u << 30 stands for no
    // practical upper limit.
    if (!ParseArguments(argc, argv, "--help --charset --ini", &a) ||
        !Usage(a, 1, 1u << 30, CheckHelp, true)) {
        return UsageStatus(a);
    }
    ConvertOptions options = {};
    if (!LoadIni(a) || !ChooseCodePage(a, &options)) {
        return ExitUsage;
    }
    bool all = true;
    for (size_t i = 0; i < a.Plain.size(); ++i) {
        if (i > 0) {
            Say("");
        }
        // CheckOne stands left of && so that it still runs after an earlier file has failed; the
        // other way round, the first failure would silence the remaining reports.
        all = CheckOne(a.Plain[i], false, options.CodePage) && all;
    }
    return all ? ExitShown : ExitNotShown;
}
