// embed SONG.mp3 LYRIC: the lyric into the song's Lyrics3 v2 tag, where the plug-in looks first.
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/files.h"
#include "lyrictool/song_change.h"
#include "settings/settings.h"

namespace {
// Converts a lyric and puts it into an MP3's tag, building the whole new song in memory before
// anything on disk changes. RunEmbed reads the song and its tags, converts the lyric, has
// WriteLyrics3Tag produce the tagged bytes, and passes them to WriteFileSafely with TagLoads as
// the check. Expected is shared state and must be filled before that write. SayTagNotes then
// reports what else happened to the tag.
const char EmbedHelp[] =
    "usage: sorivel-lyrics embed SONG.mp3 LYRIC [options]\r\n"
    "\r\n"
    "Writes LYRIC, converted as the convert command does, into a Lyrics3 v2 tag of the song,\r\n"
    "the first place the plug-in looks. An old Lyrics3 v2 tag is replaced, its other fields\r\n"
    "(album, artist, title, information) kept; ID3 and APE tags and the audio stay byte for\r\n"
    "byte. The tag stands before the song's ID3v1 tag, where Lyrics3 and APE readers look; a\r\n"
    "song without one gets one, which strip removes again. Only MP3 files are taken. The new\r\n"
    "song is written beside the old one, read back with the plug-in's tag reader, and only\r\n"
    "then put in its place, with the old one's attributes.\r\n"
    "\r\n"
    "  --replace       write characters the charset cannot hold as '?' instead of failing\r\n"
    "  --replace-v1    replace a Lyrics3 v1 tag (otherwise such a song is left alone)\r\n";

// Joins the kept names with commas: IND, EAL, EAR gives "EAL, EAR", and IND alone prints no line.
// An empty kept string likewise prints nothing.
void SayTagNotes(const TagWriteNotes& notes, const std::string& kept) {
    std::string fields;
    for (const std::string& name : notes.KeptFields) {
        if (name != "IND") { // updated, and always there
            fields += (fields.empty() ? "" : ", ") + name;
        }
    }
    if (!fields.empty()) {
        Say("  - the old tag's other fields kept: " + fields);
    }
    if (notes.AddedId3v1) {
        Say("  - an ID3v1 tag added behind it, where Lyrics3 readers expect one (strip removes "
            "it again)");
    }
    if (!kept.empty()) {
        Say("  - " + kept);
    }
}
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
    // Conversion fails here, ahead of any write, which is what lets the message promise an
    // unchanged song.
    if (!ReadAndConvert(a.Plain[1], options, &result, &why)) {
        SayError(why + "; the song was not changed");
        return ExitNotShown;
    }
    std::string tagged;
    TagWriteNotes notes;
    // Titles taken from the song serve the ID3v1 tag that is added when there is none; a song that
    // has one passes empty titles.
    SongTitles titles = tags.Id3v1.Found ? SongTitles{} : SongTitlesOf(path);
    if (!WriteLyrics3Tag(song, tags, result.Output, a.ReplaceV1, titles, &tagged, &notes, &why)) {
        SayError("cannot embed: " + why + "; the song was not changed");
        return ExitNotShown;
    }
    // What the plug-in must read back: its parse of the field exactly as written.
    SongTags written;
    std::string field;
    FindSongTags(tagged, &written);
    ReadLyricField(tagged, written, &field);
    // Parsed from the tagged bytes, not from result.Output, so the expected view matches the field
    // as the tag really holds it.
    ParseWithPlugin(field, &Expected);
    std::string kept;
    // The true allows replacing, since the target is the song itself and exists.
    if (!WriteFileSafely(path, tagged, true, TagLoads, &why, &kept)) {
        SayError(why);
        return ExitNotShown;
    }
    // tags still describes the song as it was read, so it tells a replaced lyric from a first one.
    Say(std::string(tags.Lyrics3v2.Found ? "replaced the lyric of the Lyrics3 v2 tag of "
                                         : "embedded into ") +
        path + ": " + std::to_string(Expected.Count) + " entries the plug-in shows");
    SayNotes(result);
    SayTagNotes(notes, kept);
    // Only a note: the lyric is embedded either way, so the exit status stays ExitShown.
    if (!a.Ini.empty() && !Settings.WithinMP3) {
        Say("note: " + a.Ini + " has WithinMP3=0, so the plug-in does not look inside songs");
    }
    return ExitShown;
}
