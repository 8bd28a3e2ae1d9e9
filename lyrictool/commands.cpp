/*
 * Carries out the commands of a tool that checks, converts, embeds, extracts and strips song
 * lyrics for a player plug-in. The commands parse their words into an Arguments record, load
 * plugin.ini into the shared Settings where they accept --ini, and answer with an exit status.
 * Whether a lyric shows is judged by the plug-in's own readers, whose result in the global
 * LyricTimeline is copied into a PluginView before the next read replaces it. Files are written
 * through WriteFileSafely; where a lyric is to be read back first, Expected must be set before
 * that call.
 */
#include "lyrictool/commands.h"
#include <windows.h>
#include <cstring>
#include <vector>
#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "lyrictool/charsets.h"
#include "lyrictool/convert.h"
#include "lyrictool/files.h"
#include "lyrictool/plugin_view.h"
#include "lyrictool/song_tags.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

// While this is true, Write collects text in OutputBuffer instead of sending it to a stream;
// output and error lines then share one buffer, in the order they were said.
bool OutputBuffered = false;
std::string OutputBuffer;

namespace {
// Lyric files far beyond the plug-in's limit are still read for their account. Songs are read
// whole, and a 32-bit program holds three copies of one while it writes (the song, the new
// song, the temporary file read back), so songs above 192 MiB are refused unread.
const unsigned MaxReadLyric = 64u << 20;
const unsigned MaxReadSong = 192u << 20;
// The plugin.ini section: the plug-in's description.
const char SettingsSection[] = "Sorivel";

void Write(DWORD which, const std::string& text) {
    if (OutputBuffered) {
        OutputBuffer += text;
        return;
    }
    HANDLE out = GetStdHandle(which);
    DWORD written = 0;
    // GetStdHandle gives null when the process has no such stream, for example one started without
    // a console, and INVALID_HANDLE_VALUE on failure. The text is dropped then.
    if (out && out != INVALID_HANDLE_VALUE) {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

// The parsed command line of one command: its plain arguments and its flags.
struct Arguments {
    std::vector<std::string> Plain;
    std::string Charset;
    std::string Ini;
    // The flags have no initialisers of their own, so they hold no usable value until
    // ParseArguments has reset the whole record, which it does before its first possible return.
    // That is why UsageStatus may read Help even after a failed parse.
    bool Replace;
    bool Force;
    bool ReplaceV1;
    bool All;
    bool Help;
};

// Flags a command accepts, as a list of names; false (with a message) for anything else.
bool ParseArguments(int argc, char** argv, const char* accepted, Arguments* a) {
    *a = Arguments{};
    // argv starts with the first word after the command, not with the program or command name, so
    // the loop begins at 0.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        bool valued = arg == "--charset" || arg == "--ini";
        if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
            // The spaces on both sides make the search match whole names: "--replace" is not found
            // in "--help --replace-v1", because a dash follows it there where the key has a space.
            std::string key = " " + arg + " ";
            if (std::string(" ").append(accepted).append(" ").find(key) == std::string::npos) {
                SayError("unknown option " + arg + " (see --help)");
                return false;
            }
            if (valued) {
                // The word after a valued option is taken as its value whatever it looks like, and
                // the ++i keeps it out of Plain. A repeated option keeps the last value.
                if (i + 1 >= argc) {
                    SayError(arg + " needs a value (see --help)");
                    return false;
                }
                (arg == "--charset" ? a->Charset : a->Ini) = argv[++i];
            }
            // The |= keeps a flag set once it was seen, since each later option runs through these
            // lines too and would otherwise clear it.
            a->Replace |= arg == "--replace";
            a->Force |= arg == "--force";
            a->ReplaceV1 |= arg == "--replace-v1";
            a->All |= arg == "--all";
            a->Help |= arg == "--help";
            continue;
        }
        if (arg == "-h" || arg == "/?") {
            a->Help = true;
            continue;
        }
        a->Plain.push_back(arg);
    }
    return true;
}

// False means that the command must stop, either because help was printed or because the number of
// plain arguments lies outside least to most; UsageStatus tells the two apart. Help is tested
// first, so "strip --help" works without a song.
bool Usage(const Arguments& a, size_t least, size_t most, const char* help) {
    if (a.Help) {
        Write(STD_OUTPUT_HANDLE, help);
        return false;
    }
    if (a.Plain.size() < least || a.Plain.size() > most) {
        SayError("wrong number of arguments (see --help)");
        return false;
    }
    return true;
}

int UsageStatus(const Arguments& a) {
    return a.Help ? ExitShown : ExitUsage;
}

// Settings from --ini into the plug-in's own record, read by the plug-in's own loader.
bool LoadIni(const Arguments& a) {
    if (a.Ini.empty()) {
        return true;
    }
    if (!FileExists(a.Ini)) {
        SayError("cannot find " + a.Ini);
        return false;
    }
    char full[MAX_PATH];
    // The profile calls look for a bare name in the Windows folder, not here.
    DWORD n = GetFullPathNameA(a.Ini.c_str(), MAX_PATH, full, nullptr);
    // GetFullPathNameA returns the length without the final null when the path fits, else the size
    // it would need, so a result of MAX_PATH or more means that full was not filled. The longest
    // path that passes has 259 characters. Zero is failure.
    if (n == 0 || n >= MAX_PATH) {
        SayError("cannot use " + a.Ini + ": the path is too long");
        return false;
    }
    LoadSettingsFromFile(full, SettingsSection, false);
    return true;
}

// The code page for --charset, else the language plugin.ini holds, else Western.
bool ChooseCodePage(const Arguments& a, ConvertOptions* options) {
    // Needs LoadIni to have run before, since the language may come from that file. A --charset
    // name then overrides the row.
    int row = CharsetRowIndex(Settings.Language);
    if (!a.Charset.empty()) {
        row = FindCharsetRow(a.Charset.c_str());
        if (row < 0) {
            SayError("unknown charset '" + a.Charset + "' (see --help for the 17 names)");
            return false;
        }
    }
    options->CodePage = CodePageOfRow(row);
    options->Replace = a.Replace;
    return true;
}

// Lowers the letters A to Z and leaves other bytes alone, so accented letters of a code page keep
// their values whatever the locale.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// Gives the last extension in lower case with its dot, or an empty string. D:\Music\Song.LRC gives
// .lrc, while D:\Vol.2\Song gives nothing, because its last dot comes before the last slash and
// belongs to a folder.
std::string Extension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    return Lower(path.substr(dot));
}

// Replaces the last extension, or appends one when the file name has none: a.b.lrc becomes
// a.b.txt, and D:\Vol.2\Song becomes D:\Vol.2\Song.txt. The rest of the path keeps its case.
std::string WithExtension(const std::string& path, const char* extension) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

std::string Quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

// Cuts to whole seconds and lets the minutes run past 59: 83456 ms gives 83456 / 60000 = 1 and 83
// % 60 = 23, so 01:23, and 3723000 ms gives 62:03. The largest int gives 35791:23, which fits the
// 16 bytes.
std::string Clock(int ms) {
    char text[16];
    wsprintfA(text, "%02d:%02d", ms / 60000, ms / 1000 % 60);
    return text;
}

// The timeline as the plug-in holds it after a read: times, texts, gap entries marked.
void SayTimeline(const PluginView& view) {
    if (view.Entries.empty()) {
        return;
    }
    Say("  timeline (as the plug-in builds it):");
    for (size_t i = 0; i < view.Entries.size() && static_cast<int>(i) < view.Count; ++i) {
        const LyricEntry& e = view.Entries[i];
        // A start time of 0 is what tells a gap from a line. The gap still uses up a number, so
        // the printed numbers skip one after it.
        if (e.StartTime == 0) {
            Say("           (gap)");
            continue;
        }
        std::string text;
        // The view holds offsets; the letters are still in the shared LyricTimeline. So this must
        // run before another lyric is loaded, or the offsets would point into the wrong text.
        if (LyricTimeline.Text && e.TextLength > 0) {
            text.assign(LyricTimeline.Text + e.TextOffset, static_cast<size_t>(e.TextLength));
        }
        Say("    " + std::to_string(i + 1) + ". " + Clock(e.StartTime) + "  " + text);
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
bool SayVerdict(const PluginView& view, const std::string& name, bool fromTag) {
    if (PluginShows(view)) {
        Say("  the plug-in shows it: " + std::to_string(view.Count) + " entries");
        return true;
    }
    // Reached when the read succeeded but PluginShows refused the view. It has to come before the
    // tag and status branches, which speak of reads that failed.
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
    lstrcpynA(LyricFileName, name.c_str(), LyricPathSize);
    // The text from LyricFileStatus serves as the format and takes the file name. lstrcpynA before
    // it cuts a name that is too long for the buffer and still ends it with a null.
    wsprintfA(StatusText, LyricFileStatus(static_cast<LoadResult>(view.Result)), LyricFileName);
    Say("  the plug-in does not show it; its window says: " + Quoted(StatusText));
    return false;
}

// Loads the file with the plug-in's reader for the verdict, then reads the raw bytes again for
// DiagnoseLyric, which explains what happens to single lines. The return value depends on the
// verdict and on the bytes being readable, not on the findings.
bool CheckLyricFile(const std::string& path, bool brief) {
    Say(path + ":");
    PluginView view;
    CopyPluginTimeline(LoadLyricFile(path.c_str()), &view);
    bool shows = SayVerdict(view, path, false);
    if (!brief) {
        SayTimeline(view);
    }
    std::string bytes, why;
    if (!ReadWholeFile(path, MaxReadLyric, &bytes, &why)) {
        Say("  " + why);
        return false;
    }
    std::vector<std::string> findings;
    DiagnoseLyric(bytes, &findings);
    SayFindings(findings);
    // A lyric that shows can still lose or change lines, so findings alone are enough for the hint
    // to convert.
    if (!shows || !findings.empty()) {
        Say("  `sorivel-lyrics convert " + path + "` writes it in the plug-in's form");
    }
    return shows;
}

// Why the song's tag gives no lyric, from the tags found at its end.
std::string TagTrouble(const std::string& song, const SongTags& tags, int result) {
    // The tests go from the outside in: a damaged tag, no tag, a tag without a lyric field, a
    // field without time tags. Each assumes that the ones before it did not apply, so their order
    // matters.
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

// Reads the song twice: ReadLyrics3Tag gives the verdict as the plug-in reaches it, and
// FindSongTags on the whole file gives the reasons. brief leaves out the timeline and nothing
// else.
bool CheckSong(const std::string& path, bool brief) {
    Say(path + ":");
    PluginView view;
    CopyPluginTimeline(ReadLyrics3Tag(path.c_str()), &view);
    std::string song, why;
    // Cleared here because FindSongTags is skipped when the file cannot be read, and the Lyrics3v1
    // test near the end still looks at the record.
    SongTags tags = {};
    bool read = ReadWholeFile(path, MaxReadSong, &song, &why);
    if (read) {
        FindSongTags(song, &tags);
    }
    if (!PluginShows(view) && view.Result != Loaded) {
        Say("  " + (read ? TagTrouble(song, tags, view.Result) : why));
    }
    bool shows = SayVerdict(view, path, true);
    if (!brief) {
        SayTimeline(view);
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

// The extension decides, in capitals or not: .mp3 is read as a song, and everything else, even a
// name without an extension, as a lyric file.
bool CheckOne(const std::string& path, bool brief) {
    return Extension(path) == ".mp3" ? CheckSong(path, brief) : CheckLyricFile(path, brief);
}

// The plug-in's read of a temporary file before it takes the place of the target.
PluginView Expected;
// Passed to WriteFileSafely as its check. The signature has no room for the wanted result, so the
// caller sets Expected just before. A temporary file passes when it shows and has the same view as
// Expected.
bool LyricFileLoads(const std::string& temporary, std::string* why) {
    PluginView view;
    CopyPluginTimeline(LoadLyricFile(temporary.c_str()), &view);
    if (!PluginShows(view) || !SameView(view, Expected)) {
        *why = "the written file does not load in the plug-in as converted; nothing was changed";
        return false;
    }
    return true;
}

bool TagLoads(const std::string& temporary, std::string* why) {
    PluginView view;
    CopyPluginTimeline(ReadLyrics3Tag(temporary.c_str()), &view);
    if (!PluginShows(view) || !SameView(view, Expected)) {
        *why = "the plug-in's tag reader does not read the new tag back as written; the song "
               "was not changed";
        return false;
    }
    return true;
}

void SayNotes(const ConvertResult& result) {
    for (const std::string& note : result.Notes) {
        Say("  - " + note);
    }
}

// Reads and converts a lyric file; false with the reason said.
bool ReadAndConvert(const std::string& path, const ConvertOptions& options, ConvertResult* result,
                    std::string* why) {
    std::string bytes;
    if (!ReadWholeFile(path, MaxReadLyric, &bytes, why)) {
        return false;
    }
    ConvertLyric(bytes, options, result);
    // A failed conversion leaves its reason in the result; it is joined with the path here so that
    // callers can print why as it stands.
    if (!result->Ok) {
        *why = "cannot convert " + path + ": " + result->Reason;
        return false;
    }
    return true;
}

enum BesideOutcome { BesideConverted, BesideFine, BesideFailed };

// One .lrc of convert --all and of dropped files: the .txt beside it unless the plug-in shows
// the song's lyric from these files already.
BesideOutcome ConvertBeside(const std::string& lrc, const ConvertOptions& options,
                            std::string* what) {
    std::string txt = WithExtension(lrc, ".txt");
    PluginView view;
    // For Song.lrc this looks at Song.txt first. If that one shows, nothing needs writing. If it
    // does not, a conversion would have to overwrite it to have any effect, so the case is
    // reported as a failure and left to the user.
    if (FileExists(txt)) {
        CopyPluginTimeline(LoadLyricFile(txt.c_str()), &view);
        if (PluginShows(view)) {
            *what = "already fine: the plug-in shows " + txt + ", which it reads first";
            return BesideFine;
        }
        *what = txt + " exists and does not show, and the plug-in reads it before the .lrc; "
                      "it was left alone (convert it on its own, or remove it)";
        return BesideFailed;
    }
    CopyPluginTimeline(LoadLyricFile(lrc.c_str()), &view);
    if (PluginShows(view)) {
        *what = "already fine: the plug-in shows it as it stands";
        return BesideFine;
    }
    ConvertResult result;
    if (!ReadAndConvert(lrc, options, &result, what)) {
        return BesideFailed;
    }
    // Must be set before the write, because LyricFileLoads compares the temporary file with it.
    // The false in the call stands where convert passes --force.
    Expected = result.View;
    if (!WriteFileSafely(txt, result.Output, false, LyricFileLoads, what)) {
        return BesideFailed;
    }
    *what = "converted: wrote " + txt + " (" + std::to_string(result.View.Count) + " entries)";
    return BesideConverted;
}

void FindLrcFiles(const std::string& folder, std::vector<std::string>* found) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    // A folder that cannot be searched adds nothing and raises no error, so the rest of the tree
    // is still walked.
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> folders;
    do {
        std::string name = data.cFileName;
        // These two names stand for the folder itself and its parent; following them would never
        // end.
        if (name == "." || name == "..") {
            continue;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(folder + name + "\\");
        } else if (Extension(name) == ".lrc") {
            found->push_back(folder + name);
        }
    } while (FindNextFileA(search, &data));
    // The handle is closed before the recursion, so one search is open at a time however deep the
    // tree is.
    FindClose(search);
    for (const std::string& f : folders) {
        FindLrcFiles(f, found);
    }
}

int ConvertAll(const std::string& named, const ConvertOptions& options) {
    // "C:\Lyrics\" typed in a command prompt arrives as C:\Lyrics" (the backslash escapes the
    // closing quote); the quote is no part of any folder name.
    std::string root = named;
    if (!root.empty() && root.back() == '"') {
        root.pop_back();
    }
    std::string folder = root;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
        folder += "\\";
    }
    // Tested before the search, which stays silent about a folder it cannot open: a mistyped name
    // would otherwise end as 0 files and success.
    DWORD attributes = GetFileAttributesA(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SayError("cannot find the folder " + root);
        return ExitNotShown;
    }
    std::vector<std::string> files;
    // The list is complete before the first conversion, so the total in a line such as "(3/12)" is
    // known and the .txt files written do not meet a running search.
    FindLrcFiles(folder, &files);
    int converted = 0, fine = 0;
    std::vector<std::string> failures;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string what;
        BesideOutcome outcome = ConvertBeside(files[i], options, &what);
        Say("(" + std::to_string(i + 1) + "/" + std::to_string(files.size()) + ") " + files[i] +
            ": " + what);
        // A comparison adds 1 or 0, and each file has one outcome, so converted, fine and the
        // failures add up to the number of files.
        converted += outcome == BesideConverted;
        fine += outcome == BesideFine;
        if (outcome == BesideFailed) {
            failures.push_back(files[i] + ": " + what);
        }
    }
    Say("");
    Say(std::to_string(files.size()) + " .lrc files: " + std::to_string(converted) +
        " converted, " + std::to_string(fine) + " already fine, " +
        std::to_string(failures.size()) + " failed");
    for (const std::string& f : failures) {
        Say("  failed: " + f);
    }
    return failures.empty() ? ExitShown : ExitNotShown;
}

// Reads a song for embed and strip, refusing those the commands must not touch.
bool ReadSongForChange(const std::string& path, bool replaceV1, std::string* song, SongTags* tags) {
    std::string why;
    // Asked before the read, so a read-only song is refused without loading up to 192 MiB.
    if (IsReadOnlyFile(path)) {
        SayError(path + " is read-only; nothing was changed");
        return false;
    }
    if (!ReadWholeFile(path, MaxReadSong, song, &why)) {
        SayError(why + "; nothing was changed");
        return false;
    }
    FindSongTags(*song, tags);
    // With a size that does not lead to the start of the tag there is no known place to cut, so
    // both embed and strip stop here.
    if (tags->DamagedLyrics3v2) {
        SayError(path + " ends in a damaged Lyrics3 v2 tag (its size does not lead to "
                        "\"LYRICSBEGIN\"); nothing was changed");
        return false;
    }
    // replaceV1 means that the caller accepts a v1 tag. RunStrip passes true for every song and
    // looks at its own flag later; RunEmbed passes what --replace-v1 said.
    if (tags->Lyrics3v1.Found && !replaceV1) {
        SayError(path + " carries a Lyrics3 v1 tag (\"LYRICSEND\"); it was left alone and "
                        "nothing was changed (--replace-v1 replaces it)");
        return false;
    }
    return true;
}

const char CheckHelp[] =
    "usage: sorivel-lyrics check FILE...\r\n"
    "\r\n"
    "Tells for each lyric file (.txt, .lrc) or song (.mp3, its Lyrics3 tag) whether the plug-in\r\n"
    "will show it, the message it shows when not, the timeline it builds, and every line that\r\n"
    "it loses or changes, with line numbers.\r\n"
    "Exit status: 0 when every file will show, 1 when one will not, 2 on a usage error.\r\n";

// Ends with "Charsets:" and no line end, because RunConvert joins CharsetList to it, whose rows
// begin with a line end of their own.
const char ConvertHelp[] =
    "usage: sorivel-lyrics convert IN [OUT] [options]\r\n"
    "       sorivel-lyrics convert --all FOLDER [options]\r\n"
    "\r\n"
    "Writes IN in the one form the plug-in reads: [mm:ss] tags rounded to the nearest second,\r\n"
    "[offset:] applied, header and word tags removed, CR LF line ends, and UTF-8 or UTF-16\r\n"
    "text in the code page of the plug-in's charset. The result is checked with the plug-in's\r\n"
    "own parser before it is written. OUT defaults to IN's name with .txt, which the plug-in\r\n"
    "looks for before .lrc, so IN stays untouched.\r\n"
    "With --all, every .lrc under FOLDER (and its subfolders) that the plug-in would reject\r\n"
    "gets its .txt beside it; existing files are never replaced.\r\n"
    "\r\n"
    "  --charset NAME  the charset the plug-in draws with (its Language preference): one of\r\n"
    "                  the names below, a prefix only one of them has, or its number\r\n"
    "  --ini FILE      take the charset from this plugin.ini (default: Western)\r\n"
    "  --replace       write characters the charset cannot hold as '?' instead of failing\r\n"
    "  --force         replace OUT when it exists\r\n"
    "\r\n"
    "Charsets:";

const char EmbedHelp[] =
    "usage: sorivel-lyrics embed SONG.mp3 LYRIC [options]\r\n"
    "\r\n"
    "Writes LYRIC, converted as the convert command does, into a Lyrics3 v2 tag of the song,\r\n"
    "the first place the plug-in looks. An old Lyrics3 v2 tag is replaced; ID3 and APE tags and\r\n"
    "the audio stay byte for byte. The new song is written beside the old one, read back with\r\n"
    "the plug-in's tag reader, and only then put in its place.\r\n"
    "\r\n"
    "  --charset NAME, --ini FILE, --replace   as for convert\r\n"
    "  --replace-v1    replace a Lyrics3 v1 tag (otherwise such a song is left alone)\r\n";

const char ExtractHelp[] =
    "usage: sorivel-lyrics extract SONG.mp3 [OUT] [--force]\r\n"
    "\r\n"
    "Writes the lyric of the song's Lyrics3 v2 tag to OUT, or to the console without OUT.\r\n"
    "  --force         replace OUT when it exists\r\n";

const char StripHelp[] = "usage: sorivel-lyrics strip SONG.mp3 [--replace-v1]\r\n"
                         "\r\n"
                         "Removes the song's Lyrics3 v2 tag; every other byte stays.\r\n"
                         "  --replace-v1    remove a Lyrics3 v1 tag as well\r\n";

const char WhereHelp[] =
    "usage: sorivel-lyrics where SONG.mp3 [--ini plugin.ini]\r\n"
    "\r\n"
    "Lists, in the plug-in's order, every place the plug-in looks for the song's lyric with\r\n"
    "the settings of plugin.ini (default: the plug-in's initial settings), whether each\r\n"
    "exists, and which one it shows. The plug-in's own lookup runs with the song given.\r\n"
    "Exit status: 0 when it finds a lyric it shows, 1 when not.\r\n";

const char MainHelp[] =
    "usage: sorivel-lyrics COMMAND [ARGUMENTS] (COMMAND --help tells more)\r\n"
    "\r\n"
    "  check FILE...              will the plug-in show these lyrics, and if not, why?\r\n"
    "  convert IN [OUT]           write a lyric in the plug-in's form\r\n"
    "  convert --all FOLDER       convert every .lrc under FOLDER the plug-in would reject\r\n"
    "  embed SONG.mp3 LYRIC       put a lyric into the song's Lyrics3 v2 tag\r\n"
    "  extract SONG.mp3 [OUT]     read the lyric of the song's Lyrics3 v2 tag\r\n"
    "  strip SONG.mp3             remove the song's Lyrics3 v2 tag\r\n"
    "  where SONG.mp3             list the places the plug-in looks for the song's lyric\r\n"
    "\r\n"
    "Files dropped on the program are checked, .lrc files converted.\r\n"
    "Exit status: 0 done (every file shows), 1 a file does not show or a change failed,\r\n"
    "2 a usage error.\r\n";

std::string CharsetList() {
    std::string text;
    for (int row = 0; row < CharsetCount; ++row) {
        text += "\r\n  " + std::to_string(row) + "  " + CharsetTable[row].Name;
    }
    return text + "\r\n";
}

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
    std::string Name;
    int Result;
    int Count;
    bool Reached;
};
std::vector<Attempt> Attempts;
bool AttemptsReached = true;

// RunWhere installs this as LyricPlaceTried. It copies the name and the Count at once, since the
// next attempt may change both.
void RecordAttempt(int place, const char* name, int result) {
    Attempts.push_back(Attempt{place, name, result, LyricTimeline.Count, AttemptsReached});
}
} // namespace

void Say(const std::string& line) {
    Write(STD_OUTPUT_HANDLE, line + "\r\n");
}

void SayError(const std::string& line) {
    Write(STD_ERROR_HANDLE, "sorivel-lyrics: " + line + "\r\n");
}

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
        // CheckOne stands before the && so that it runs for every file; the other way round, the
        // first failure would skip the rest.
        all = CheckOne(a.Plain[i], false) && all;
    }
    return all ? ExitShown : ExitNotShown;
}

int RunConvert(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --all --charset --ini --replace --force", &a)) {
        return ExitUsage;
    }
    // Help is handled here and not in Usage because the list of charsets has to follow the text.
    if (a.Help) {
        Write(STD_OUTPUT_HANDLE, std::string(ConvertHelp) + CharsetList());
        return ExitShown;
    }
    if (!Usage(a, 1, a.All ? 1 : 2, ConvertHelp)) {
        return ExitUsage;
    }
    ConvertOptions options = {};
    if (!LoadIni(a) || !ChooseCodePage(a, &options)) {
        return ExitUsage;
    }
    if (a.All) {
        return ConvertAll(a.Plain[0], options);
    }
    const std::string& in = a.Plain[0];
    std::string out = a.Plain.size() > 1 ? a.Plain[1] : WithExtension(in, ".txt");
    // For a .txt without OUT the default name would be IN itself. Overwriting the source has to be
    // asked for by naming it as OUT and adding --force.
    if (a.Plain.size() == 1 && Extension(in) == ".txt") {
        SayError(in + " is a .txt already: name OUT (it may be " + in + " itself, with --force)");
        return ExitUsage;
    }
    if (FileExists(out) && !a.Force) {
        SayError(out + " exists; --force replaces it. Nothing was written");
        return ExitNotShown;
    }
    ConvertResult result;
    std::string why;
    if (!ReadAndConvert(in, options, &result, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Expected = result.View;
    if (!WriteFileSafely(out, result.Output, a.Force, LyricFileLoads, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Say("wrote " + out + ": " + std::to_string(result.View.Count) + " entries the plug-in shows");
    SayNotes(result);
    return ExitShown;
}

// The song is judged before the lyric is converted, and the tag is built in memory, so a failure
// in any step before WriteFileSafely leaves the song file as it was.
int RunEmbed(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --charset --ini --replace --replace-v1", &a) ||
        !Usage(a, 2, 2, EmbedHelp)) {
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
    // Tag positions of the old song need not hold for the new one, so tagged is scanned afresh
    // into a record of its own; tags stays as it was for the message below.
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
    // Said just when --ini named a file: without it the record holds the initial settings, which
    // tell nothing about the user's own.
    if (!a.Ini.empty() && !Settings.WithinMP3) {
        Say("note: " + a.Ini + " has WithinMP3=0, so the plug-in does not look inside songs");
    }
    return ExitShown;
}

int RunExtract(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --force", &a) || !Usage(a, 1, 2, ExtractHelp)) {
        return UsageStatus(a);
    }
    std::string song, why, lyric;
    if (!ReadWholeFile(a.Plain[0], MaxReadSong, &song, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    SongTags tags;
    FindSongTags(song, &tags);
    if (!ReadLyricField(song, tags, &lyric)) {
        SayError(a.Plain[0] + " has no Lyrics3 v2 tag with a lyric field");
        return ExitNotShown;
    }
    // To the console go the bytes of the field and nothing else, neither message nor added line
    // end, so redirected output is the lyric itself.
    if (a.Plain.size() == 1) {
        Write(STD_OUTPUT_HANDLE, lyric);
        return ExitShown;
    }
    const std::string& out = a.Plain[1];
    if (FileExists(out) && !a.Force) {
        SayError(out + " exists; --force replaces it. Nothing was written");
        return ExitNotShown;
    }
    if (!WriteFileSafely(out, lyric, a.Force, nullptr, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Say("wrote " + out + ": " + std::to_string(lyric.size()) + " bytes");
    return ExitShown;
}

int RunStrip(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --replace-v1", &a) || !Usage(a, 1, 1, StripHelp)) {
        return UsageStatus(a);
    }
    const std::string& path = a.Plain[0];
    std::string song, stripped, why;
    SongTags tags;
    // A v1 tag without --replace-v1 only keeps its place: strip touches the v2 tag alone.
    if (!ReadSongForChange(path, true, &song, &tags)) {
        return ExitNotShown;
    }
    if (!tags.Lyrics3v2.Found && !(a.ReplaceV1 && tags.Lyrics3v1.Found)) {
        Say(path + " has no Lyrics3 v2 tag; nothing was changed");
        if (tags.Lyrics3v1.Found) {
            Say("it carries a Lyrics3 v1 tag (--replace-v1 removes it)");
        }
        return ExitShown;
    }
    // Builds the new song in stripped and leaves tags as read, so the messages after the write can
    // still tell whether a v1 tag was there.
    RemoveLyrics3Tags(song, tags, a.ReplaceV1, &stripped);
    if (!WriteFileSafely(path, stripped, true, nullptr, &why)) {
        SayError(why);
        return ExitNotShown;
    }
    Say("removed the Lyrics3 tag from " + path);
    if (tags.Lyrics3v1.Found && !a.ReplaceV1) {
        Say("its Lyrics3 v1 tag stays (--replace-v1 removes it)");
    }
    return ExitShown;
}

int RunWhere(int argc, char** argv) {
    Arguments a;
    if (!ParseArguments(argc, argv, "--help --ini", &a) || !Usage(a, 1, 1, WhereHelp)) {
        return UsageStatus(a);
    }
    if (!LoadIni(a)) {
        return ExitUsage;
    }
    const std::string& song = a.Plain[0];
    Attempts.clear();
    AttemptsReached = true;
    LyricPlaceTried = RecordAttempt;
    int found = LocateSongLyrics(song.c_str());
    std::string status = StatusText;
    int shownAt = found == 1 && !Attempts.empty() ? Attempts.back().Place : 0;
    // The places behind the one shown: the same lookup once more without the places before.
    SettingsRecord held = Settings;
    AttemptsReached = false;
    int next = shownAt;
    // Example: the tag shows and Song.lrc beside the song would show too. The first lookup records
    // the tag; this one, with WithinMP3 off, records the files beside the song and stops there;
    // the third, with SameDir off too, goes on to the lyrics folder. Attempts is not empty here,
    // since shownAt was taken from it.
    if (shownAt == PlaceTag) {
        Settings.WithinMP3 = 0;
        bool shown = LocateSongLyrics(song.c_str()) == 1;
        next = shown && Attempts.back().Place == PlaceBesideSong ? PlaceBesideSong : 0;
    }
    if (next == PlaceBesideSong) {
        Settings.WithinMP3 = 0;
        Settings.SameDir = 0;
        LocateSongLyrics(song.c_str());
    }
    // Put back before the report, as Settings is shared and the switches were turned off for the
    // extra lookups alone.
    Settings = held;
    LyricPlaceTried = nullptr;

    Say(song +
        (a.Ini.empty() ? " (the plug-in's initial settings):" : " (settings of " + a.Ini + "):"));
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
            // Loaded attempts of the extra lookups have Reached false and are passed over, so the
            // line names the lyric of the first lookup.
            if (t.Reached && t.Result == Loaded) {
                Say("the plug-in shows " +
                    (t.Place == PlaceTag ? "the song's Lyrics3 v2 tag" : t.Name));
            }
        }
        return ExitShown;
    }
    Say("the plug-in shows no lyric; its window says: " + Quoted(status.c_str()));
    return ExitNotShown;
}

int RunHelp(int, char**) {
    Write(STD_OUTPUT_HANDLE, MainHelp);
    return ExitShown;
}

// Decides from the first argument: command names win over files of the same name, a word with a
// dash in front is no file, and anything else must exist. The match is by exact case, and a new
// command needs its name in this list.
bool LooksLikeDroppedFiles(int argc, char** argv) {
    if (argc < 1) {
        return false;
    }
    static const char* const Commands[] = {"check", "convert", "embed", "extract",
                                           "strip", "where",   "help"};
    for (const char* c : Commands) {
        if (strcmp(argv[0], c) == 0) {
            return false;
        }
    }
    return argv[0][0] != '-' && FileExists(argv[0]);
}

int RunDroppedFiles(int count, char** files) {
    // Explorer passes no options: the charset is the one of the plugin.ini beside the program,
    // which ships beside the plug-in, else Western.
    char program[MAX_PATH];
    char ini[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // GetModuleFileNameA returns 0 on failure and the buffer size when it had to cut the path, so
    // both are ruled out before program is used. A plugin.ini that is not there is no error; the
    // settings stay as they were.
    if (n > 0 && n < MAX_PATH && SettingsFilePathFromModulePath(program, ini) && FileExists(ini)) {
        LoadSettingsFromFile(ini, SettingsSection, false);
    }
    ConvertOptions options = {CodePageOfRow(CharsetRowIndex(Settings.Language)), false};
    bool all = true;
    for (int i = 0; i < count; ++i) {
        std::string path = files[i];
        if (i > 0) {
            Say("");
        }
        if (Extension(path) == ".lrc") {
            std::string what;
            BesideOutcome outcome = ConvertBeside(path, options, &what);
            Say(path + ":");
            Say("  " + what);
            all = all && outcome != BesideFailed;
        } else {
            all = CheckOne(path, true) && all;
        }
    }
    return all ? ExitShown : ExitNotShown;
}
