// embed SONG.mp3 LYRIC: the lyric into the song's Lyrics3 v2 tag, where the plug-in looks first.
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/files.h"
#include "lyrictool/song_change.h"
#include "settings/settings.h"

namespace {
const char EmbedHelp[] =
    "usage: sorivel-lyrics embed SONG.mp3 LYRIC [options]\r\n"
    "\r\n"
    "Writes LYRIC, converted as the convert command does, into a Lyrics3 v2 tag of the song,\r\n"
    "the first place the plug-in looks. An old Lyrics3 v2 tag is replaced; ID3 and APE tags and\r\n"
    "the audio stay byte for byte. The new song is written beside the old one, read back with\r\n"
    "the plug-in's tag reader, and only then put in its place.\r\n"
    "\r\n"
    "  --replace       write characters the charset cannot hold as '?' instead of failing\r\n"
    "  --replace-v1    replace a Lyrics3 v1 tag (otherwise such a song is left alone)\r\n";
} // namespace

int RunEmbed(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --charset --ini --replace --replace-v1", &a) ||
        !Usage(a, 2, 2, EmbedHelp, true)) {
        return UsageStatus(a);
    }
    ConvertOptions options = {};
    if (!LoadIni(a) || !ChooseCodePage(a, &options)) {
        return ExitUsage;
    }
    const std::string& path = a.Plain[0];
    std::string song;
    SongTags tags;
    if (!ReadSongForChange(path, a.ReplaceV1, &song, &tags)) {
        return ExitNotShown;
    }
    ConvertResult result;
    std::string why;
    if (!ReadAndConvert(a.Plain[1], options, &result, &why)) {
        SayError(why + "; the song was not changed");
        return ExitNotShown;
    }
    std::string tagged;
    if (!WriteLyrics3Tag(song, tags, result.Output, a.ReplaceV1, &tagged, &why)) {
        SayError("cannot embed: " + why + "; the song was not changed");
        return ExitNotShown;
    }
    // What the plug-in must read back: its parse of the field exactly as written.
    SongTags written;
    std::string field;
    FindSongTags(tagged, &written);
    ReadLyricField(tagged, written, &field);
    ParseWithPlugin(field, &Expected);
    if (!WriteFileSafely(path, tagged, true, TagLoads, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Say(std::string(tags.Lyrics3v2.Found ? "replaced the Lyrics3 v2 tag of " : "embedded into ") +
        path + ": " + std::to_string(Expected.Count) + " entries the plug-in shows");
    SayNotes(result);
    if (!a.Ini.empty() && !Settings.WithinMP3) {
        Say("note: " + a.Ini + " has WithinMP3=0, so the plug-in does not look inside songs");
    }
    return ExitShown;
}
