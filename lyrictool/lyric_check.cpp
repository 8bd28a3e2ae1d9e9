/*
 * Reports on one song or lyric file by running the plug-in's own reading code on it and printing
 * what comes out. A check loads the file through the plug-in's loader, copies the result into a
 * PluginView, and prints a verdict and, unless brief, the timeline. It also reads the raw bytes
 * separately, to list what loses or changes lines. An .mp3 is checked through its Lyrics3 tag, a
 * file of any other extension as a lyric file. Timeline text stays in the global LyricTimeline, so
 * a view must be printed before the next load.
 */
#include "lyrictool/lyric_check.h"
#include <windows.h>
#include <vector>
#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "lyrictool/console.h"
#include "lyrictool/convert.h"
#include "lyrictool/files.h"
#include "lyrictool/song_tags.h"
#include "lyrictool/unicode.h"

namespace {
// Minutes run on past the hour: 3725000 ms gives 3725000 / 60000 = 62 and 3725 % 60 = 5, so
// "62:05". Even the largest int needs only five digits of minutes, which fits the buffer.
std::string Clock(int ms) {
    char text[16];
    wsprintfA(text, "%02d:%02d", ms / 60000, ms / 1000 % 60);
    return text;
}

// The timeline as the plug-in holds it after a read: times, texts, gap entries marked.
void SayTimeline(const PluginView& view, int codePage) {
    if (view.Entries.empty()) {
        return;
    }
    Say("  timeline (as the plug-in builds it):");
    // Bounded by both numbers, so a Count above the entries copied cannot index past the vector.
    for (size_t i = 0; i < view.Entries.size() && static_cast<int>(i) < view.Count; ++i) {
        const LyricEntry& e = view.Entries[i];
        // A gap still uses up its number: with a gap as the third entry, the printed numbers go
        // from 2 to 4.
        if (e.StartTime == 0) {
            Say("           (gap)");
            continue;
        }
        std::string text;
        if (LyricTimeline.Text && e.TextLength > 0) {
            text.assign(LyricTimeline.Text + e.TextOffset, static_cast<size_t>(e.TextLength));
        }
        Say("    " + std::to_string(i + 1) + ". " + Clock(e.StartTime) + "  " +
            LyricTextForConsole(text, codePage));
    }
}

void SayFindings(const std::vector<std::string>& findings) {
    if (findings.empty()) {
        Say("  nothing in it loses or changes lines");
        return;
    }
    Say("  what loses or changes lines:");
    for (const std::string& f : findings) {
        Say("    - " + f);
    }
}

// The verdict on a read: true when the plug-in shows the lyric. Otherwise says why not.
// `pluginName` is the name as the plug-in's lookup holds it.
bool SayVerdict(const PluginView& view, const std::string& pluginName, bool fromTag) {
    if (PluginShows(view)) {
        Say("  the plug-in shows it: " + std::to_string(view.Count) + " entries");
        return true;
    }
    // Tested before fromTag, so a tag that loaded with too many entries gets this reason and not
    // the message about a tag that is passed over.
    if (view.Result == Loaded) {
        Say("  the plug-in shows nothing at all: " + std::to_string(view.Count) +
            " entries, more than the " + std::to_string(MaxLyricEntries) +
            " it draws (and no message either)");
        return false;
    }
    if (fromTag) {
        Say("  the plug-in does not use this tag; it passes over it without a message and looks "
            "for lyric files next (see the where command)");
        return false;
    }
    // The plug-in's own text for the result, with the file's name as the lookup holds it.
    lstrcpynA(LyricFileName, pluginName.c_str(), LyricPathSize);
    wsprintfA(StatusText, LyricFileStatus(static_cast<LoadResult>(view.Result)), LyricFileName);
    Say("  the plug-in does not show it; its window says: " + Quoted(Utf8FromAnsi(StatusText)));
    return false;
}

bool CheckLyricFile(const std::string& path, bool brief, int codePage) {
    Say(path + ":");
    std::string ansi;
    // The loader and the verdict use this form of the name; the tool's own read below keeps the
    // original path.
    PluginPath(path, &ansi);
    PluginView view;
    CopyPluginTimeline(LoadLyricFile(ansi.c_str()), &view);
    bool shows = SayVerdict(view, ansi, false);
    if (!brief) {
        SayTimeline(view, codePage);
    }
    std::string bytes, why;
    if (!ReadWholeFile(path, MaxReadLyric, &bytes, &why)) {
        Say("  " + why);
        return false;
    }
    std::vector<std::string> findings;
    DiagnoseLyric(bytes, &findings);
    SayFindings(findings);
    // A lyric that shows can still lose lines, so findings alone are enough to suggest converting.
    if (!shows || !findings.empty()) {
        Say("  `sorivel-lyrics convert " + path + "` writes it in the plug-in's form");
    }
    return shows;
}

// Why the song's tag gives no lyric, from the tags found at its end.
std::string TagTrouble(const std::string& song, const SongTags& tags, int result) {
    // Damage comes first, so that a broken v2 tag is not reported as a missing one.
    if (tags.DamagedLyrics3v2) {
        return "its Lyrics3 v2 tag is damaged: the size in its footer does not lead to "
               "\"LYRICSBEGIN\"";
    }
    if (!tags.Lyrics3v2.Found) {
        return tags.Lyrics3v1.Found
                   ? "it has only a Lyrics3 v1 tag, which the plug-in does not read"
                   : "it has no Lyrics3 v2 tag";
    }
    std::string lyric;
    if (!ReadLyricField(song, tags, &lyric)) {
        return "its Lyrics3 v2 tag has no readable LYR field";
    }
    if (result == NoTimeTags) {
        return "the tag's lyric has no time tags the plug-in reads";
    }
    return "the plug-in cannot read the tag";
}

bool CheckSong(const std::string& path, bool brief, int codePage) {
    Say(path + ":");
    std::string ansi;
    PluginPath(path, &ansi);
    PluginView view;
    CopyPluginTimeline(ReadLyrics3Tag(ansi.c_str()), &view);
    std::string song, why;
    // Zeroed because the v1 test at the end looks at the tags even when the song could not be
    // read.
    SongTags tags = {};
    bool read = ReadWholeFile(path, MaxReadSong, &song, &why);
    if (read) {
        FindSongTags(song, &tags);
    }
    // A Loaded result is left to SayVerdict, which explains the entry limit; here the tag itself
    // gave nothing, or the song could not be read.
    if (!PluginShows(view) && view.Result != Loaded) {
        Say("  " + (read ? TagTrouble(song, tags, view.Result) : why));
    }
    bool shows = SayVerdict(view, ansi, true);
    if (!brief) {
        SayTimeline(view, codePage);
    }
    std::string lyric;
    if (read && ReadLyricField(song, tags, &lyric)) {
        std::vector<std::string> findings;
        DiagnoseLyric(lyric, &findings);
        SayFindings(findings);
    }
    if (tags.Lyrics3v1.Found) {
        Say("  it carries a Lyrics3 v1 tag as well, which the plug-in does not read");
    }
    return shows;
}
} // namespace

bool CheckOne(const std::string& path, bool brief, int codePage) {
    return Extension(path) == ".mp3" ? CheckSong(path, brief, codePage)
                                     : CheckLyricFile(path, brief, codePage);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string LyricTextForConsole(const std::string& bytes, int codePage) {
    // Code page 0 stands for the system's OEM code page; any other number is used as given.
    return Utf8FromCodePage(codePage == 0 ? GetOEMCP() : static_cast<unsigned>(codePage), bytes);
}
