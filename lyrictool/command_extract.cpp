// extract SONG.mp3 [OUT]: the lyric of the song's Lyrics3 v2 tag.
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "lyrictool/lyric_check.h"
#include "lyrictool/song_tags.h"

namespace {
// Takes the lyric field out of a song's Lyrics3 v2 tag and leaves the song itself untouched.
// RunExtract loads the whole song, finds its tags and reads the field; the number of plain
// arguments then decides between console text and a file of the raw bytes.
const char ExtractHelp[] =
    "usage: sorivel-lyrics extract SONG.mp3 [OUT] [options]\r\n"
    "\r\n"
    "Writes the lyric of the song's Lyrics3 v2 tag to OUT byte for byte, or without OUT to the\r\n"
    "console (its text read in the charset, as the plug-in draws it; UTF-8 when the output\r\n"
    "goes to a file or pipe).\r\n"
    "  --force         replace OUT when it exists\r\n";
} // namespace

int RunExtract(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --force --charset --ini", &a) ||
        !Usage(a, 1, 2, ExtractHelp, true)) {
        return UsageStatus(a);
    }
    ConvertOptions options = {};
    if (!LoadIni(a) || !ChooseCodePage(a, &options)) {
        return ExitUsage;
    }
    std::string song, why, lyric;
    if (!ReadWholeFile(a.Plain[0], MaxReadSong, &song, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    SongTags tags;
    FindSongTags(song, &tags);
    // One failure covers both a song without the tag and a tag without a lyric field.
    if (!ReadLyricField(song, tags, &lyric)) {
        SayError(a.Plain[0] + " has no Lyrics3 v2 tag with a lyric field");
        return ExitNotShown;
    }
    if (a.Plain.size() == 1) {
        // The chosen code page matters only here; the file branch writes the bytes undecoded.
        SayText(LyricTextForConsole(lyric, options.CodePage));
        return ExitShown;
    }
    const std::string& out = a.Plain[1];
    // Asked first so that the message can name --force; a.Force goes to the write as well, which
    // without it refuses a name that is taken.
    if (FileExists(out) && !a.Force) {
        SayError(out + " exists; --force replaces it. Nothing was written");
        return ExitNotShown;
    }
    // No check function is passed, unlike in embed, so the file is not parsed as a lyric.
    if (!WriteFileSafely(out, lyric, a.Force, nullptr, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Say("wrote " + out + ": " + std::to_string(lyric.size()) + " bytes");
    return ExitShown;
}
