// help, --help: the program's commands.
#include "lyrictool/commands.h"
#include "lyrictool/console.h"

namespace {
// The string carries its own CR LF line ends and closes with one, so it can be printed as it
// stands. The exit statuses in its last lines describe what the Run functions return, so both must
// change together.
const char MainHelp[] =
    "usage: sorivel-lyrics COMMAND [ARGUMENTS] (COMMAND --help tells more)\r\n"
    "\r\n"
    "  get SONG|FOLDER...         a lyric the plug-in shows for every song (tags, LRCLIB)\r\n"
    "  check FILE...              will the plug-in show these lyrics, and if not, why?\r\n"
    "  convert IN [OUT]           write a lyric in the plug-in's form\r\n"
    "  convert --all FOLDER       convert every .lrc under FOLDER the plug-in would reject\r\n"
    "  embed SONG.mp3 LYRIC       put a lyric into the song's Lyrics3 v2 tag\r\n"
    "  extract SONG.mp3 [OUT]     read the lyric of the song's Lyrics3 v2 tag\r\n"
    "  strip SONG.mp3             remove the song's Lyrics3 v2 tag\r\n"
    "  where SONG.mp3             list the places the plug-in looks for the song's lyric\r\n"
    "\r\n"
    "Songs and folders dropped on the program get their lyrics; lyric files are checked,\r\n"
    ".lrc files converted.\r\n"
    "Exit status: 0 done (every file shows), 1 a file does not show or a change failed,\r\n"
    "2 a usage error.\r\n";
} // namespace

// The parameters are unnamed because they are not looked at: words after the command change
// neither the text nor the status, which is the one for success.
int RunHelp(int, char**) {
    SayText(MainHelp);
    return ExitShown;
}
