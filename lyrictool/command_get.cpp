// get: a lyric the plug-in shows for every song of a library. For each song the plug-in's own
// lookup decides whether it shows one already; if not, a rejected lyric file is converted, else
// the song's tags are read, else the online service is asked, and the first synced lyric is
// written in the plug-in's form where the plug-in looks, then the lookup runs again to prove it.
#include <windows.h>
#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "lyrictool/arguments.h"
#include "lyrictool/charsets.h"
#include "lyrictool/commands.h"
#include "lyrictool/console.h"
#include "lyrictool/conversion.h"
#include "lyrictool/convert.h"
#include "lyrictool/files.h"
#include "lyrictool/get.h"
#include "lyrictool/get_progress.h"
#include "lyrictool/lrclib.h"
#include "lyrictool/miss_memory.h"
#include "lyrictool/plugin_view.h"
#include "lyrictool/song_change.h"
#include "lyrictool/song_files.h"
#include "lyrictool/song_tags.h"
#include "lyrictool/tag_reader.h"
#include "lyrictool/unicode.h"
#include "settings/settings.h"

volatile long GetCancelled = 0;

namespace {
const char Utf8Mark[] = "\xEF\xBB\xBF";

const char GetHelp[] =
    "usage: sorivel-lyrics get [OPTIONS] SONG|FOLDER...\r\n"
    "\r\n"
    "Gives every song named, and every song below a folder named, a lyric the plug-in shows.\r\n"
    "A song the plug-in already shows a lyric for is left alone. For the others, in order:\r\n"
    "a .lrc or .txt beside the song (or in the lyrics folder) that the plug-in rejects is\r\n"
    "converted; else the synced lyric in the song's own tags is taken; else LRCLIB is asked\r\n"
    "by the song's title, artist, album and length (from its tags, else from a file name\r\n"
    "\"Artist - Title\"). The lyric is written in the plug-in's form, in the charset of its\r\n"
    "Language, where it looks: the .txt beside the song when SameDir is on and the folder\r\n"
    "takes it, else in the lyrics folder (LyricDir, MP3LastPath).\r\n"
    "\r\n"
    "  --ini FILE       the plug-in's settings (default: the plugin.ini beside this program)\r\n"
    "  --offline        do not ask the online service\r\n"
    "  --embed          write into the MP3's Lyrics3 tag instead (needs WithinMP3=1)\r\n"
    "  --server URL     the service's address (default: SORIVEL_LRCLIB_URL, else LRCLIB)\r\n"
    "  --retry-misses   ask again for songs the service did not know lately\r\n"
    "  --report FILE    write a CSV of every song: outcome, detail, file written, reason\r\n"
    "  --force          replace a lyric the plug-in shows already\r\n"
    "  --dry-run        write nothing; say what would be written\r\n"
    "\r\n"
    "Ctrl+C stops after the song in hand. Exit status: 0 when every song ends with a lyric\r\n"
    "the plug-in shows, 1 when some do not, 2 on a usage error.\r\n";

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// ----------------------------------------------------------------- the plug-in's own lookup
struct Attempt {
    int Place;
    std::string Name; // ANSI, as the plug-in names it; empty when the name would not fit
    int Result;
};
std::vector<Attempt>* Recording = nullptr;

void RecordAttempt(int place, const char* name, int result) {
    if (Recording) {
        Recording->push_back(Attempt{place, name, result});
    }
}

struct Lookup {
    bool Shows;
    int Place; // of the lyric shown
    std::string Status;
    std::vector<Attempt> Attempts;
};

void RunPluginLookup(const std::string& pluginName, Lookup* lookup) {
    lookup->Attempts.clear();
    Recording = &lookup->Attempts;
    LyricPlaceTried = RecordAttempt;
    lookup->Shows = LocateSongLyrics(pluginName.c_str()) == 1;
    LyricPlaceTried = nullptr;
    Recording = nullptr;
    lookup->Status = StatusText;
    lookup->Place = lookup->Shows && !lookup->Attempts.empty() ? lookup->Attempts.back().Place : 0;
}

// ---------------------------------------------------------------------------- one song
// A song and the name the plug-in reaches it by: its ANSI name, else its 8.3 short name; none
// when the code page cannot hold the name and the system keeps no short one.
struct Song {
    std::string Path;       // UTF-8
    std::string PluginName; // ANSI; empty when the plug-in cannot reach the song
    bool IsMp3;
};

// A lyric ready to write: the plug-in's bytes and its parse.
struct Lyric {
    std::string Bytes;
    PluginView View;
    int Replaced;
    std::string From; // "Song.lrc", "ID3v2 SYLT", "LRCLIB"
};

struct Job {
    const GetOptions* Options;
    ConvertOptions Convert;
    OnlineSession* Online;
    bool OnlineGone; // the session said the service cannot be reached
};

// The plug-in's cut of a song name: behind its last dot, wherever it stands (folder names too).
std::string PluginBase(const std::string& pluginName) {
    size_t dot = pluginName.find_last_of('.');
    return dot == std::string::npos ? std::string() : pluginName.substr(0, dot + 1);
}

// The plug-in's name of the .txt in the lyrics folder, as its lookup tried it.
std::string LyricDirText(const Lookup& lookup) {
    for (const Attempt& a : lookup.Attempts) {
        if (a.Place == PlaceLyricDir && Extension(a.Name) == ".txt") {
            return a.Name;
        }
    }
    return std::string();
}

void AddReason(SongResult* result, const std::string& reason) {
    result->Reason += (result->Reason.empty() ? "" : "; ") + reason;
}

bool ConvertText(const Job& job, const std::string& bytes, const std::string& from, Lyric* lyric,
                 std::string* why) {
    ConvertResult converted;
    ConvertLyric(bytes, job.Convert, &converted);
    if (!converted.Ok) {
        *why = from + ": " + converted.Reason;
        return false;
    }
    lyric->Bytes = converted.Output;
    lyric->View = converted.View;
    lyric->Replaced = converted.Replaced;
    lyric->From = from;
    return true;
}

// The lyric files near the song that the plug-in passes over: beside the song under its own
// name and under the plug-in's name for it, and in the lyrics folder as the lookup named them.
std::vector<std::string> NearbyLyricFiles(const Song& song, const Lookup& lookup) {
    std::vector<std::string> names = {WithExtension(song.Path, ".txt"),
                                      WithExtension(song.Path, ".lrc")};
    std::string base = PluginBase(song.PluginName);
    if (!base.empty()) {
        names.push_back(Utf8FromAnsi((base + "txt").c_str()));
        names.push_back(Utf8FromAnsi((base + "lrc").c_str()));
    }
    std::string inFolder = LyricDirText(lookup);
    if (!inFolder.empty()) {
        names.push_back(Utf8FromAnsi(inFolder.c_str()));
        names.push_back(Utf8FromAnsi((inFolder.substr(0, inFolder.size() - 3) + "lrc").c_str()));
    }
    // The song's own name and the plug-in's are mostly one name: each file is asked for once,
    // since asking for a file that is not there reads the whole folder on some systems.
    std::vector<std::string> distinct;
    for (const std::string& name : names) {
        bool seen = false;
        for (const std::string& d : distinct) {
            seen = seen || SameName(d, name);
        }
        if (!seen) {
            distinct.push_back(name);
        }
    }
    std::vector<std::string> found;
    for (const std::string& name : distinct) {
        DWORD attributes = GetFileAttributesW(Widen(name).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            found.push_back(name);
        }
    }
    return found;
}

bool FromNearbyFile(const Job& job, const Song& song, const Lookup& lookup, Lyric* lyric,
                    SongResult* result) {
    for (const std::string& file : NearbyLyricFiles(song, lookup)) {
        std::string bytes, why;
        if (!ReadWholeFile(file, MaxReadLyric, &bytes, &why) ||
            !ConvertText(job, bytes, file, lyric, &why)) {
            AddReason(result, why);
            continue;
        }
        return true;
    }
    return false;
}

// From a file name of the form "Artist - Title".
bool NamesFromFileName(const std::string& path, std::string* artist, std::string* title) {
    std::string name = BaseName(path);
    size_t dash = name.find(" - ");
    if (dash == std::string::npos || dash == 0 || dash + 3 >= name.size()) {
        return false;
    }
    *artist = name.substr(0, dash);
    *title = name.substr(dash + 3);
    return true;
}

bool FromTags(const Job& job, const SongFacts& facts, Lyric* lyric, SongResult* result) {
    if (!facts.Readable) {
        AddReason(result, "tags: " + facts.Reason);
        return false;
    }
    if (!facts.SyncedLrc.empty()) {
        std::string why;
        if (ConvertText(job, Utf8Mark + facts.SyncedLrc, facts.SyncedFrom, lyric, &why)) {
            return true;
        }
        AddReason(result, "tags: " + why);
        return false;
    }
    AddReason(result, facts.PlainLyrics.empty()
                          ? "tags: no lyric"
                          : "tags: only plain (unsynced) lyrics (" + facts.PlainFrom + ")");
    return false;
}

std::string OnlineWords(const OnlineAnswer& answer) {
    switch (answer.Outcome) {
    case OnlinePlainOnly:
        return "only plain (unsynced) lyrics";
    case OnlineInstrumental:
        return "an instrumental";
    case OnlineNotFound:
        return "not found";
    case OnlineRememberedMiss:
        return "not found on an earlier run (--retry-misses asks again)";
    case OnlineUnreachable:
        return "the service cannot be reached";
    default:
        return "the answer was of no use";
    }
}

bool FromOnline(Job* job, const Song& song, const SongFacts& facts, Lyric* lyric,
                SongResult* result) {
    if (!job->Online) {
        return false;
    }
    if (job->OnlineGone) {
        AddReason(result, "online: the service cannot be reached; not asked");
        return false;
    }
    OnlineQuery query = {facts.Title, facts.Artist, facts.Album, facts.LengthSeconds};
    if (query.Title.empty() || query.Artist.empty()) {
        if (!NamesFromFileName(song.Path, &query.Artist, &query.Title)) {
            AddReason(result, "online: skipped, as the tags hold no title and artist and the "
                              "file name is not \"Artist - Title\"");
            return false;
        }
        query.Album.clear(); // an album without its artist and title would mislead the search
    }
    OnlineAnswer answer;
    LookUpOnline(job->Online, query, &answer);
    if (answer.Outcome == OnlineSynced) {
        std::string why;
        if (ConvertText(*job, Utf8Mark + answer.SyncedLrc, "LRCLIB", lyric, &why)) {
            return true;
        }
        AddReason(result, "online: " + why);
        return false;
    }
    job->OnlineGone = answer.Outcome == OnlineUnreachable;
    std::string words = OnlineWords(answer);
    AddReason(
        result,
        "online: " + words +
            (answer.Reason.empty() || answer.Reason == words ? "" : " (" + answer.Reason + ")"));
    return false;
}

// ------------------------------------------------------------------------------- writing
bool EmbedLyric(const std::string& path, const Lyric& lyric, bool dryRun, std::string* why) {
    if (IsReadOnlyFile(path)) {
        *why = "the song is read-only";
        return false;
    }
    std::string song, tagged, field;
    SongTags tags;
    if (!ReadWholeFile(path, MaxReadSong, &song, why)) {
        return false;
    }
    if (!LooksLikeMp3(song)) {
        *why = "the song is not an MP3 file (it begins with neither an ID3v2 tag nor MPEG audio)";
        return false;
    }
    FindSongTags(song, &tags);
    if (tags.DamagedLyrics3v2) {
        *why = "the song ends in a damaged Lyrics3 v2 tag; it was left alone";
        return false;
    }
    if (tags.Lyrics3v1.Found) {
        *why = "the song carries a Lyrics3 v1 tag; it was left alone (embed --replace-v1 "
               "replaces it)";
        return false;
    }
    SongTitles titles = tags.Id3v1.Found ? SongTitles{} : SongTitlesOf(path);
    TagWriteNotes notes;
    if (!WriteLyrics3Tag(song, tags, lyric.Bytes, false, titles, &tagged, &notes, why)) {
        return false;
    }
    if (dryRun) {
        return true;
    }
    SongTags written;
    FindSongTags(tagged, &written);
    ReadLyricField(tagged, written, &field);
    ParseWithPlugin(field, &Expected);
    return WriteFileSafely(path, tagged, true, TagLoads, why);
}

bool WriteText(const std::string& path, const Lyric& lyric, bool replace, bool dryRun,
               std::string* why) {
    if (dryRun) {
        return true;
    }
    if (!MakeFoldersFor(path, why)) {
        return false;
    }
    Expected = lyric.View;
    return WriteFileSafely(path, lyric.Bytes, replace, LyricFileLoads, why);
}

// Writes the lyric where the plug-in finds it, as PlanWriting decides: the song's tag, else the
// .txt beside the song, else the one in the lyrics folder.
bool WriteWherePluginLooks(const Job& job, const Song& song, const Lookup& before,
                           const Lyric& lyric, SongResult* result) {
    const GetOptions& o = *job.Options;
    WritePlan plan = PlanWriting(!song.PluginName.empty(), song.IsMp3, Settings.WithinMP3 != 0, o,
                                 before.Shows && before.Place == PlaceTag);
    std::string why;
    if (plan.Tag) {
        if (EmbedLyric(song.Path, lyric, o.DryRun, &why)) {
            result->Written = song.Path;
            return true;
        }
        AddReason(result, "embed: " + why);
    } else if (!plan.TagRefused.empty()) {
        AddReason(result, "embed: " + plan.TagRefused);
    }
    if (!plan.Unreachable.empty()) {
        AddReason(result, plan.Unreachable);
        return false;
    }
    std::vector<std::string> targets;
    if (Settings.SameDir) {
        targets.push_back(Utf8FromAnsi((PluginBase(song.PluginName) + "txt").c_str()));
    }
    std::string inFolder = LyricDirText(before);
    if (!inFolder.empty()) {
        targets.push_back(Utf8FromAnsi(inFolder.c_str()));
    }
    for (const std::string& target : targets) {
        // Without --force the rename that puts the file in place refuses a name that is taken,
        // so a real write asks nothing beforehand; a dry run writes nothing and must ask.
        bool taken = o.DryRun && !o.Force && FileExists(target);
        if (!taken && WriteText(target, lyric, o.Force, o.DryRun, &why)) {
            result->Written = target;
            return true;
        }
        if (taken || (!o.Force && FileExists(target))) {
            AddReason(result, target + " exists and was left alone (--force replaces it)");
            continue;
        }
        AddReason(result, why);
    }
    if (targets.empty()) {
        AddReason(result, "no place the plug-in looks can be named: the lyrics folder's name is "
                          "too long");
    }
    return false;
}

void DescribeLyric(const Lyric& lyric, bool dryRun, SongResult* result) {
    result->Replaced = lyric.Replaced;
    result->Detail = lyric.From + ": " + std::to_string(lyric.View.Count) + " entries";
    if (lyric.Replaced > 0) {
        result->Detail +=
            ", " + std::to_string(lyric.Replaced) + " characters the charset lacks written as '?'";
    }
    if (dryRun) {
        result->Detail += " (dry run: would write " + result->Written + ")";
    }
}

bool ShowsAlready(const Song& song, Lookup* lookup, std::string* where) {
    if (!song.PluginName.empty()) {
        RunPluginLookup(song.PluginName, lookup);
        if (lookup->Shows && !lookup->Attempts.empty()) {
            const Attempt& shown = lookup->Attempts.back();
            *where = shown.Place == PlaceTag ? "the song's Lyrics3 tag"
                                             : Utf8FromAnsi(shown.Name.c_str());
        }
        return lookup->Shows;
    }
    // No name reaches the song's files, but a tag inside the song would be read whatever name
    // the player hands over that opens it.
    std::string bytes, field, why;
    SongTags tags;
    PluginView view;
    if (!Settings.WithinMP3 || !song.IsMp3 ||
        !ReadWholeFile(song.Path, MaxReadSong, &bytes, &why)) {
        return false;
    }
    FindSongTags(bytes, &tags);
    if (!ReadLyricField(bytes, tags, &field)) {
        return false;
    }
    ParseWithPlugin(field, &view);
    *where = "the song's Lyrics3 tag";
    return PluginShows(view);
}

void GetOneSong(Job* job, const std::string& path, SongResult* result) {
    *result = SongResult{path, GotNone, "", "", "", 0, false};
    Song song = {path, "", Extension(path) == ".mp3"};
    if (!PluginPath(path, &song.PluginName)) {
        song.PluginName.clear();
    }
    Lookup before;
    std::string where;
    bool shows = ShowsAlready(song, &before, &where);
    if (shows && !job->Options->Force) {
        result->Outcome = GotAlready;
        result->Detail = "the plug-in shows " + where;
        result->Shows = true;
        return;
    }
    // The first source that gives a synced lyric wins; each one that does not says why.
    SongFacts facts = {};
    Lyric lyric = {};
    int outcome = GotNone;
    if (!shows && FromNearbyFile(*job, song, before, &lyric, result)) {
        outcome = GotConverted;
    } else {
        ReadSongFacts(path, &facts);
        if (FromTags(*job, facts, &lyric, result)) {
            outcome = GotTags;
        } else if (FromOnline(job, song, facts, &lyric, result)) {
            outcome = GotOnline;
        }
    }
    if (outcome == GotNone) {
        result->Shows = shows;
        if (shows) {
            result->Outcome = GotAlready;
            result->Detail = "the plug-in shows " + where + "; nothing found to replace it";
        }
        return;
    }
    // What the sources said is no reason once a lyric is written; what the writing met (an
    // embed refused before the .txt was written) is worth telling beside it.
    std::string sources = result->Reason;
    result->Reason.clear();
    if (!WriteWherePluginLooks(*job, song, before, lyric, result)) {
        result->Reason = sources + (sources.empty() ? "" : "; ") + result->Reason;
        result->Shows = shows;
        return;
    }
    DescribeLyric(lyric, job->Options->DryRun, result);
    if (!result->Reason.empty()) {
        result->Detail += "; " + result->Reason;
    }
    result->Outcome = outcome;
    result->Reason.clear();
    // A dry run tells what the real run would leave; a song no name reaches cannot be looked
    // up again, and its tag was read back by the plug-in's parser as it was written.
    if (job->Options->DryRun || song.PluginName.empty()) {
        result->Shows = true;
        return;
    }
    // The proof: the plug-in's own lookup now finds it.
    Lookup after;
    RunPluginLookup(song.PluginName, &after);
    result->Shows = after.Shows;
    if (!after.Shows) {
        result->Outcome = GotNone;
        AddReason(result, "wrote " + result->Written + ", yet the plug-in does not show it: \"" +
                              after.Status + "\"");
    }
}

// ------------------------------------------------------------------------- options
bool ParseGetArguments(int argc, char** argv, GetOptions* o, bool* help) {
    *help = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* valued = arg == "--ini"      ? &o->Ini
                              : arg == "--server" ? &o->Server
                              : arg == "--report" ? &o->Report
                                                  : nullptr;
        if (valued) {
            if (i + 1 >= argc) {
                SayError(arg + " needs a value (see get --help)");
                return false;
            }
            *valued = argv[++i];
        } else if (arg == "--offline" || arg == "--embed" || arg == "--force" ||
                   arg == "--dry-run" || arg == "--retry-misses") {
            o->Offline |= arg == "--offline";
            o->Embed |= arg == "--embed";
            o->Force |= arg == "--force";
            o->DryRun |= arg == "--dry-run";
            o->RetryMisses |= arg == "--retry-misses";
        } else if (arg == "--help" || arg == "-h" || arg == "/?") {
            *help = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            SayError("unknown option " + arg + " (see get --help)");
            return false;
        } else {
            o->Named.push_back(arg);
        }
    }
    if (!*help && o->Named.empty()) {
        SayError("name a song or a folder (see get --help)");
        return false;
    }
    return true;
}

BOOL WINAPI StopAfterThisSong(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&GetCancelled, 1);
        return TRUE;
    }
    return FALSE;
}
} // namespace

WritePlan PlanWriting(bool named, bool isMp3, bool withinMp3, const GetOptions& options,
                      bool tagShown) {
    WritePlan plan = {};
    bool wanted = !named || options.Embed || (options.Force && tagShown);
    plan.Tag = wanted && isMp3 && withinMp3;
    if (wanted && !plan.Tag) {
        plan.TagRefused = isMp3 ? "the plug-in's settings have WithinMP3=0"
                                : "only MP3 songs carry the plug-in's tag";
    }
    if (!named) {
        plan.Unreachable = "the plug-in cannot find a lyric for this song: its name has "
                           "characters the system's ANSI code page lacks and no 8.3 short name" +
                           std::string(isMp3 ? "" : " (and only MP3 songs carry a tag)");
    }
    return plan;
}

const char* GetOutcomeName(int outcome) {
    static const char* const Names[GetOutcomeCount] = {"already", "converted", "tags", "online",
                                                       "none"};
    return outcome >= 0 && outcome < GetOutcomeCount ? Names[outcome] : "none";
}

bool RunGetJob(const GetOptions& options, const GetWatcher& watcher,
               std::vector<SongResult>* results, std::string* why) {
    results->clear();
    Arguments settings = {};
    settings.Ini = options.Ini;
    if (options.Ini.empty()) {
        LoadIniBesideProgram();
    } else if (!LoadIni(settings)) {
        *why = "the plug-in's settings cannot be read";
        return false;
    }
    Job job = {&options, {CodePageOfRow(CharsetRowIndex(Settings.Language)), true}, nullptr, false};
    if (!options.Offline &&
        !OpenOnlineSession(options.Server, options.RetryMisses, &job.Online, why)) {
        return false;
    }
    // A dry run writes nothing, the memory of misses included: it reads the memory, asks about
    // the rest, and keeps what it heard to this run alone.
    if (job.Online && options.DryRun) {
        job.Online->Misses->Path.clear();
    }
    std::vector<std::string> songs;
    std::vector<std::pair<std::string, std::string>> problems;
    CollectSongs(options.Named, &songs, &problems);
    for (const auto& problem : problems) {
        results->push_back(SongResult{problem.first, GotNone, "", "", problem.second, 0, false});
    }
    for (size_t i = 0; i < songs.size() && !GetCancelled; ++i) {
        if (watcher.Starting) {
            watcher.Starting(watcher.Context, i, songs.size(), songs[i]);
        }
        SongResult result;
        GetOneSong(&job, songs[i], &result);
        results->push_back(result);
        if (watcher.Finished) {
            watcher.Finished(watcher.Context, i + 1, songs.size(), result);
        }
    }
    if (job.Online) {
        CloseOnlineSession(job.Online);
    }
    return true;
}

int RunGet(int argc, char** argv) {
    GetOptions options = {};
    bool help = false;
    if (!ParseGetArguments(argc, argv, &options, &help)) {
        return ExitUsage;
    }
    if (help) {
        SayText(GetHelp);
        return ExitShown;
    }
    SetConsoleCtrlHandler(StopAfterThisSong, TRUE);
    ConsoleProgress progress;
    StartConsoleProgress(&progress);
    std::vector<SongResult> results;
    std::string why;
    bool ran = RunGetJob(options, ConsoleWatcher(&progress), &results, &why);
    EndConsoleProgress(&progress);
    SetConsoleCtrlHandler(StopAfterThisSong, FALSE);
    if (!ran) {
        SayError(why);
        return ExitUsage;
    }
    Say(GetSummary(results, GetCancelled != 0));
    if (!options.Report.empty() && !WriteGetReport(options.Report, results, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    bool all = !GetCancelled;
    for (const SongResult& r : results) {
        all = all && r.Shows;
    }
    return all ? ExitShown : ExitNotShown;
}
