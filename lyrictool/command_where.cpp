// where SONG.mp3: every place the plug-in looks for the song's lyric, in its order.
#include <vector>
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "lyrictool/arguments.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "lyrictool/lyric_check.h"
#include "settings/settings.h"

namespace {
const char WhereHelp[] =
    "usage: sorivel-lyrics where SONG.mp3 [--ini plugin.ini]\r\n"
    "\r\n"
    "Lists, in the plug-in's order, every place the plug-in looks for the song's lyric with\r\n"
    "the settings of plugin.ini (default: the plug-in's initial settings), whether each\r\n"
    "exists, and which one it shows. The plug-in's own lookup runs with the song given.\r\n"
    "Exit status: 0 when it finds a lyric it shows, 1 when not.\r\n";

// The default label serves PlaceLyricDir, and would also serve a place added later without a case
// of its own.
const char* PlaceName(int place) {
    switch (place) {
    case PlaceTag:
        return "inside the song (Lyrics3 v2 tag)";
    case PlaceBesideSong:
        return "beside the song";
    default:
        return "in the lyrics folder";
    }
}

// The verdict on one attempt; `count` is the timeline's Count just after it.
std::string AttemptVerdict(int place, int result, int count) {
    // Shown means loaded with 1 to MaxLyricEntries entries, both ends included. A Loaded result
    // that gets past this test has a count outside that range, which is why the switch has a case
    // for it too.
    if (result == Loaded && count >= 1 && count <= MaxLyricEntries) {
        return "found: " + std::to_string(count) + " entries";
    }
    switch (result) {
    case Loaded:
        return "found, with " + std::to_string(count) + " entries: more than the " +
               std::to_string(MaxLyricEntries) + " the plug-in draws";
    case NotFound:
        return "not found";
    case NoMemory:
        return "exists; no memory to read it";
    case NoTimeTags:
        return place == PlaceTag ? "a tag, without time tags the plug-in reads"
                                 : "exists, without time tags the plug-in reads";
    case Unreadable:
        return place == PlaceTag ? "no Lyrics3 v2 tag the plug-in can read"
                                 : "exists, but cannot be read whole (or is above 1 MiB)";
    default:
        return "not tried: the name is too long";
    }
}

struct Attempt {
    int Place;
    std::string Name; // UTF-8
    int Result;
    int Count;
    // True for attempts of the first lookup, the one made with the settings as given; false for
    // those of the extra lookups that list the later places.
    bool Reached;
};
std::vector<Attempt> Attempts;
bool AttemptsReached = true;

// The lookup calls this through LyricPlaceTried with the result of a try. Count is taken at once,
// because the next try can overwrite the shared timeline.
void RecordAttempt(int place, const char* name, int result) {
    Attempts.push_back(
        Attempt{place, Utf8FromAnsi(name), result, LyricTimeline.Count, AttemptsReached});
}
} // namespace

int RunWhere(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --ini", &a) || !Usage(a, 1, 1, WhereHelp)) {
        return UsageStatus(a);
    }
    if (!LoadIni(a)) {
        return ExitUsage;
    }
    const std::string& song = a.Plain[0];
    // The plug-in's lookup is ANSI: the player hands it the name the code page holds, else the
    // 8.3 short name, and so does this.
    std::string ansi;
    if (!PluginPath(song, &ansi)) {
        SayError(song + ": its name does not fit the system's ANSI code page and it has no short "
                        "name, so the player cannot hand it to the plug-in");
        return ExitNotShown;
    }
    Attempts.clear();
    AttemptsReached = true;
    LyricPlaceTried = RecordAttempt;
    int found = LocateSongLyrics(ansi.c_str());
    // Copied now, because the further lookups below may write their own outcome into the shared
    // StatusText.
    std::string status = Utf8FromAnsi(StatusText);
    // The lookup stops at the lyric it shows, so the last attempt names the place; 0 means that
    // none shows.
    int shownAt = found == 1 && !Attempts.empty() ? Attempts.back().Place : 0;
    // The places behind the one shown: the same lookup once more without the places before.
    SettingsRecord held = Settings;
    AttemptsReached = false;
    int next = shownAt;
    // With the tag shown, a lookup without WithinMP3 lists the places behind it. Should that one
    // stop beside the song, next sends the code on to a lookup with SameDir off as well; otherwise
    // this lookup has already gone as far as it can, and next is 0.
    if (shownAt == PlaceTag) {
        Settings.WithinMP3 = 0;
        bool shown = LocateSongLyrics(ansi.c_str()) == 1;
        next = shown && Attempts.back().Place == PlaceBesideSong ? PlaceBesideSong : 0;
    }
    if (next == PlaceBesideSong) {
        Settings.WithinMP3 = 0;
        Settings.SameDir = 0;
        LocateSongLyrics(ansi.c_str());
    }
    // The record was changed just for the extra lookups; it and the hook go back before anything
    // is printed.
    Settings = held;
    LyricPlaceTried = nullptr;

    Say(song +
        (a.Ini.empty() ? " (the plug-in's initial settings):" : " (settings of " + a.Ini + "):"));
    std::string handed = Utf8FromAnsi(ansi.c_str());
    // The two differ when PluginPath had to fall back on the short name, something like
    // SONGNA~1.MP3, which is then also the name that lyric files must match.
    if (handed != song) {
        Say("  (its name does not fit the system's ANSI code page: the player hands the plug-in "
            "its short name " +
            handed + ", and lyric files are looked for by that name)");
    }
    int place = 0;
    int number = 0;
    for (size_t i = 0; i < Attempts.size(); ++i) {
        const Attempt& t = Attempts[i];
        if (t.Place != place) {
            place = t.Place;
            Say(std::string("  ") + PlaceName(place) + ":");
        }
        std::string name = t.Place == PlaceTag ? std::string("the tag") : t.Name;
        std::string mark;
        // An attempt of an extra lookup may be Loaded as well, so Reached is tested first;
        // otherwise two lines could carry the arrow.
        if (!t.Reached) {
            mark = " (not reached: the plug-in shows an earlier one)";
        } else if (found == 1 && t.Result == Loaded) {
            mark = "  <- the plug-in shows this one";
        }
        // A .txt that exists ends its place even when it fails: say so where the lookup went on
        // elsewhere, since a .lrc of the same name is what users then expect to be read.
        bool endsPlace = i + 1 == Attempts.size() || Attempts[i + 1].Place != t.Place;
        if (t.Result != NotFound && t.Result != Loaded && endsPlace &&
            Extension(t.Name) == ".txt") {
            mark += "; a .lrc of the same name is not looked at";
        }
        Say("    " + std::to_string(++number) + ". " + name + ": " +
            AttemptVerdict(t.Place, t.Result, t.Count) + mark);
    }
    // The loop relies on the places being numbered in lookup order, above the 0 that stands for
    // none. A place behind the shown one that no lookup tried gets a line of its own, so that its
    // absence from the list is explained.
    for (int p = PlaceTag; p <= PlaceLyricDir; ++p) {
        bool tried = false;
        for (const Attempt& t : Attempts) {
            tried = tried || t.Place == p;
        }
        if (!tried && p > shownAt) {
            Say(std::string("  ") + PlaceName(p) + ": not searched with these settings");
        }
    }
    if (found == 1) {
        for (const Attempt& t : Attempts) {
            if (t.Reached && t.Result == Loaded) {
                Say("the plug-in shows " +
                    (t.Place == PlaceTag ? "the song's Lyrics3 v2 tag" : t.Name));
            }
        }
        return ExitShown;
    }
    Say("the plug-in shows no lyric; its window says: " + Quoted(status));
    return ExitNotShown;
}
