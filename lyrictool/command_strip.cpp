// strip SONG.mp3: the song without its Lyrics3 v2 tag, every other byte kept.
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "lyrictool/song_change.h"

namespace {
const char StripHelp[] = "usage: sorivel-lyrics strip SONG.mp3 [--replace-v1]\r\n"
                         "\r\n"
                         "Removes the song's Lyrics3 v2 tag, and the ID3v1 tag embed added\r\n"
                         "behind it (unless another program changed it since); every other\r\n"
                         "byte stays.\r\n"
                         "  --replace-v1    remove a Lyrics3 v1 tag as well\r\n";
} // namespace

int RunStrip(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --replace-v1", &a) || !Usage(a, 1, 1, StripHelp)) {
        return UsageStatus(a);
    }
    const std::string& path = a.Plain[0];
    std::string song, stripped, why, kept;
    SongTags tags;
    // A v1 tag without --replace-v1 only keeps its place: strip touches the v2 tag alone.
    if (!ReadSongForChange(path, true, &song, &tags)) {
        return ExitNotShown;
    }
    // There is work to do when the song has a v2 tag, or a v1 tag together with --replace-v1. A
    // song with just a v1 tag and no flag is therefore reported, left unwritten, and still counts
    // as success.
    if (!tags.Lyrics3v2.Found && !(a.ReplaceV1 && tags.Lyrics3v1.Found)) {
        Say(path + " has no Lyrics3 v2 tag; nothing was changed");
        if (tags.Lyrics3v1.Found) {
            Say("it carries a Lyrics3 v1 tag (--replace-v1 removes it)");
        }
        return ExitShown;
    }
    RemoveLyrics3Tags(song, tags, a.ReplaceV1, &stripped);
    // No check callback is passed, since there is no new tag to read back.
    if (!WriteFileSafely(path, stripped, true, nullptr, &why, &kept)) {
        SayError(why);
        return ExitNotShown;
    }
    Say("removed the Lyrics3 tag from " + path);
    // tags still describes the song as it was read, before the removal, which is why it can tell
    // what was taken away and what stays.
    if (tags.Id3v1Added) {
        Say("and the ID3v1 tag that embed added behind it");
    }
    // WriteFileSafely can succeed and still have something to tell in kept, so this is a note and
    // not an error.
    if (!kept.empty()) {
        Say("note: " + kept);
    }
    if (tags.Lyrics3v1.Found && !a.ReplaceV1) {
        Say("its Lyrics3 v1 tag stays (--replace-v1 removes it)");
    }
    return ExitShown;
}
