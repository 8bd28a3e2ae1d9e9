// The program itself, run as a user runs it: its output, its exit status, and the files it
// leaves, read back with the plug-in's own readers.
#ifdef _WIN32
#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "lyrictool/commands.h"
#include "tests/lyrictool/program_run.h"
#include "tests/support/test_files.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Runs the command-line program against song and lyric files built in fresh test folders and
// checks the whole visible contract. In most tests a folder is filled through WriteTestFile,
// RunProgram returns status and output together, and the files left behind are compared byte for
// byte or loaded again. Exit status carries meaning throughout: 0 for success, 1 when a file could
// not be handled or shown, 2 for a mistake in the command line. The loaders report through the
// shared LyricTimeline, so a count belongs to the latest load only. Later steps of the longer
// tests start from the file state that earlier steps restored.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Holds several things the conversion has to change: LF line ends, a header tag and hundredths.
// After conversion it loads as 4 entries, because the blank line before Three counts as an entry
// of its own.
const std::string Lrc = "[ar:Someone]\n[00:01.20]One\n[00:02.70]Two\n\n[00:04.10]Three\n";
// Already in the form the plug-in reads, with whole seconds and CRLF, so it loads as 2 entries
// without conversion. Changing its number of lines breaks the "2 entries" texts expected in many
// tests.
const std::string Plain = "[00:01]One\r\n[00:03]Two\r\n";

std::string Audio() {
    return MpegAudio(12);
}

// 3 + 125 bytes give the fixed 128 of an ID3v1 tag, which has to be the last thing in the file.
// Lyrics3 tags stand between the audio and this block, so tests with a ready-made tag put it
// before this string.
std::string Id3v1() {
    return "TAG" + std::string(125, 'i');
}

// The load call is written as the argument, so it has finished before the body reads the shared
// LyricTimeline. A failed load gives -1, which no expected count equals, so entries left from an
// earlier load cannot make a test pass.
int LoadedCount(int result) {
    return result == Loaded ? LyricTimeline.Count : -1;
}
} // namespace

// Goes from a file that loads, to a run mixing a good and a bad file, to a name that does not
// exist. Each rejection has to carry the plug-in's message and not just a failing status.
TEST(CheckCommand, SaysWhetherThePluginShowsEachFileAndWhyNot) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "good.txt", Plain);
    WriteTestFile(root + "song.lrc", Lrc);
    ProgramRun good = RunProgram({"check", root + "good.txt"});
    EXPECT_EQ(0, good.status) << good.output;
    EXPECT_TRUE(Has(good, "the plug-in shows it: 2 entries")) << good.output;
    EXPECT_TRUE(Has(good, "1. 00:01  One")) << good.output;

    // One rejected file is enough for status 1, even though good.txt in the same run is shown.
    ProgramRun both = RunProgram({"check", root + "good.txt", root + "song.lrc"});
    EXPECT_EQ(1, both.status);
    // The plug-in's own message, word for word, with the file's name.
    EXPECT_TRUE(Has(both, "\"Incompatible! No time tag in lyric file " + root + "song.lrc\""))
        << both.output;
    EXPECT_TRUE(Has(both, "lines end with LF alone")) << both.output;
    EXPECT_TRUE(Has(both, "line 1: header tags")) << both.output;

    // The message contains the name as typed, followed by the second extension tried, hence
    // "none.txt or .txt".
    ProgramRun missing = RunProgram({"check", root + "none.txt"});
    EXPECT_EQ(1, missing.status);
    EXPECT_TRUE(Has(missing, "Lyric file " + root + "none.txt or .txt not found!"))
        << missing.output;
}

// Both songs start with the same bytes, and only one goes through embed. The difference in the two
// results therefore comes from the Lyrics3 tag alone, and an ID3v1 block by itself does not count
// as lyrics.
TEST(CheckCommand, ReadsASongsTagAsThePluginDoes) {
    std::string root = NewTestRoot();
    std::string lyric = root + "lyric.txt";
    WriteTestFile(lyric, Plain);
    WriteTestFile(root + "tagged.mp3", Audio() + Id3v1());
    WriteTestFile(root + "bare.mp3", Audio() + Id3v1());
    // An ASSERT, because without the tag the checks on tagged.mp3 below would fail for a
    // misleading reason.
    ASSERT_EQ(0, RunProgram({"embed", root + "tagged.mp3", lyric}).status);
    ProgramRun tagged = RunProgram({"check", root + "tagged.mp3"});
    EXPECT_EQ(0, tagged.status) << tagged.output;
    EXPECT_TRUE(Has(tagged, "the plug-in shows it: 2 entries")) << tagged.output;
    ProgramRun bare = RunProgram({"check", root + "bare.mp3"});
    EXPECT_EQ(1, bare.status);
    EXPECT_TRUE(Has(bare, "it has no Lyrics3 v2 tag")) << bare.output;
}

// Asking for help is a success with status 0, while running with nothing at all is a mistake with
// status 2. An unknown charset name also counts as a usage mistake, not as a failed file.
TEST(Usage, HelpOnEveryCommandAndStatusTwoForMistakes) {
    for (const char* command : {"check", "convert", "embed", "extract", "strip", "where"}) {
        ProgramRun help = RunProgram({command, "--help"});
        EXPECT_EQ(0, help.status) << command;
        EXPECT_TRUE(Has(help, std::string("usage: sorivel-lyrics ") + command)) << command;
    }
    EXPECT_EQ(0, RunProgram({"--help"}).status);
    EXPECT_EQ(2, RunProgram({}).status);
    EXPECT_EQ(2, RunProgram({"check"}).status);
    EXPECT_EQ(2, RunProgram({"check", "--bogus", "x.txt"}).status);
    EXPECT_EQ(2, RunProgram({"frobnicate"}).status);
    EXPECT_EQ(2, RunProgram({"convert", "a.lrc", "--charset", "Klingon"}).status);
    // Embed needs both a song and a lyric, so a song alone is refused as an incomplete command
    // line.
    EXPECT_EQ(2, RunProgram({"embed", "song.mp3"}).status);
}

// Covers the parsing rules in three parts: malformed options are refused before any file is
// written, command words match in any case, and a double dash ends the options.
TEST(Usage, OptionsAreOptionsEverywhereAndCommandsMatchWithoutCase) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "Song.lrc", Lrc);
    WriteTestFile(root + "good.txt", Plain);
    // Single-dash words and unknown or malformed options: usage errors, nothing written.
    struct Case {
        // The first element is the command or the bad option itself, and the last one is also
        // printed on failure, so no row may be empty.
        std::vector<std::string> args;
    } mistakes[] = {
        {{"convert", root + "Song.lrc", "-f"}},
        {{"check", "-x", root + "good.txt"}},
        {{"check", "-", root + "good.txt"}},
        {{"embed", "-replace", "a.mp3", "b.lrc"}},
        {{"extract", "a.mp3", "--forc"}},
        {{"strip", "a.mp3", "--replace-v1=yes"}},
        {{"where", "a.mp3", "--ini="}},
        {{"convert", root + "Song.lrc", "--charset"}},
        {{"convert", root + "Song.lrc", "--charset=Klingon"}},
        {{"-x"}},
    };
    for (const Case& c : mistakes) {
        // The second argument makes root the program's current folder. A word such as -f wrongly
        // taken for an output name would then create a file there, where the checks after the loop
        // look for it.
        ProgramRun run = RunProgram(c.args, root);
        EXPECT_EQ(2, run.status) << c.args[0] << " " << c.args.back() << ": " << run.output;
    }
    // The two files stand for two different misreadings: "-f" would appear if the option were
    // taken as the output name, Song.txt if it were ignored and the default name used.
    EXPECT_FALSE(FileExists(root + "-f"));
    EXPECT_FALSE(FileExists(root + "Song.txt"));

    ProgramRun check = RunProgram({"Check", root + "good.txt"});
    EXPECT_EQ(0, check.status) << check.output;
    EXPECT_TRUE(Has(check, "the plug-in shows it: 2 entries")) << check.output;
    EXPECT_EQ(0, RunProgram({"CONVERT", "--help"}).status);
    // The form with an equals sign has to work like the two-word form. The lyric is plain ASCII,
    // so the Japanese charset changes no bytes and the usual 4 entries are expected.
    ProgramRun equals = RunProgram({"convert", root + "Song.lrc", "--charset=japanese"});
    EXPECT_EQ(0, equals.status) << equals.output;
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "Song.txt").c_str())));
    // After --, a name that starts with a dash is a name.
    WriteTestFile(root + "-odd.lrc", Lrc);
    // Run inside root because the bare name has to begin with the dash; a full path would hide the
    // case being tested.
    ProgramRun odd = RunProgram({"convert", "--", "-odd.lrc"}, root);
    EXPECT_EQ(0, odd.status) << odd.output;
    EXPECT_TRUE(FileExists(root + "-odd.txt"));
}

// The four commands that take a charset have to list the choices in their own help, so that a user
// can find a valid name without trying.
TEST(Usage, HelpListsEveryCharsetWithItsUsualNames) {
    for (const char* command : {"convert", "embed", "check", "extract"}) {
        ProgramRun help = RunProgram({command, "--help"});
        EXPECT_TRUE(Has(help, "--charset=NAME")) << command;
        for (const char* name : {"Russian", "Shift_JIS", "GB2312", "Big5", "Vietnamese", "cp1251",
                                 "Korean", "User Defined..."}) {
            EXPECT_TRUE(Has(help, name)) << command << ": " << name;
        }
    }
}

// Checks the result both as exact bytes and through the plug-in's loader, then the rules on
// overwriting. The order matters, since Song.txt is replaced by a marker text halfway through.
TEST(ConvertCommand, WritesATxtThePluginLoadsAndLeavesTheOriginal) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "Song.lrc", Lrc);
    ProgramRun run = RunProgram({"convert", root + "Song.lrc"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(Lrc, ReadTestFile(root + "Song.lrc"));
    // 1.20 rounds down to 1, 2.70 up to 3 and 4.10 down to 4. The header is gone, while the blank
    // line stays because the plug-in shows it as a gap.
    EXPECT_EQ("[00:01]One\r\n[00:03]Two\r\n\r\n[00:04]Three\r\n", ReadTestFile(root + "Song.txt"));
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "Song.txt").c_str())));

    // An existing file is replaced only when asked.
    WriteTestFile(root + "Song.txt", "mine");
    // An existing output file is a failure of this run, status 1, not a usage mistake. The text
    // "mine" has to survive it unchanged.
    ProgramRun again = RunProgram({"convert", root + "Song.lrc"});
    EXPECT_EQ(1, again.status);
    EXPECT_EQ("mine", ReadTestFile(root + "Song.txt"));
    EXPECT_EQ(0, RunProgram({"convert", root + "Song.lrc", "--force"}).status);
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "Song.txt").c_str())));

    // A .txt is not written over itself by default.
    EXPECT_EQ(2, RunProgram({"convert", root + "Song.txt"}).status);
}

// Two kinds of refusal: words.lrc has no time to show, and snow.lrc holds a character outside the
// Western code page. In both cases no output file may appear, and the reason has to be in the
// output.
TEST(ConvertCommand, RefusesWhatThePluginWouldRejectAndSaysWhy) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "words.lrc", "no tags here\nat all\n");
    // The three bytes E2 98 83 are one UTF-8 character, U+2603, which code page 1252 does not
    // contain.
    WriteTestFile(root + "snow.lrc", "[00:01.00]\xE2\x98\x83\n[00:02.00]B\n");
    ProgramRun words = RunProgram({"convert", root + "words.lrc"});
    EXPECT_EQ(1, words.status);
    EXPECT_TRUE(Has(words, "at least one timed line")) << words.output;
    EXPECT_FALSE(FileExists(root + "words.txt"));
    ProgramRun snow = RunProgram({"convert", root + "snow.lrc"});
    EXPECT_EQ(1, snow.status);
    EXPECT_TRUE(Has(snow, "line 1:")) << snow.output;
    EXPECT_FALSE(FileExists(root + "snow.txt"));
    // With --replace the loss is accepted. The character becomes a single question mark, not one
    // for each of its three UTF-8 bytes.
    EXPECT_EQ(0, RunProgram({"convert", root + "snow.lrc", "--replace"}).status);
    EXPECT_EQ("[00:01]?\r\n[00:02]B\r\n", ReadTestFile(root + "snow.txt"));
}

// The same source is converted through both ways of choosing Russian, and the bytes must agree.
// Language=13 is the row number that belongs to code page 1251.
TEST(ConvertCommand, TheCharsetComesFromTheOptionOrFromPluginIni) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "ru.lrc", "[00:01.00]\xD0\xAF\xD0\xB1\n[00:02.00]B\n");
    WriteTestFile(root + "plugin.ini", "[Sorivel]\r\nLanguage=13\r\n");
    // In code page 1251 the two Cyrillic letters, D0 AF and D0 B1 in UTF-8, become the single
    // bytes DF and E1.
    const std::string cyrillic = "[00:01]\xDF\xE1\r\n[00:02]B\r\n";
    EXPECT_EQ(1, RunProgram({"convert", root + "ru.lrc"}).status); // Western cannot hold it
    ASSERT_EQ(0, RunProgram({"convert", root + "ru.lrc", "--charset", "russian"}).status);
    EXPECT_EQ(cyrillic, ReadTestFile(root + "ru.txt"));
    // Convert refuses to replace an existing file without --force, so the first result has to go
    // before the second run.
    RemoveTestFile(root + "ru.txt");
    ASSERT_EQ(0, RunProgram({"convert", root + "ru.lrc", "--ini", root + "plugin.ini"}).status);
    EXPECT_EQ(cyrillic, ReadTestFile(root + "ru.txt"));
}

// The six files cover each outcome: a.lrc, b.lrc two folders down and partial.lrc are converted,
// fine.lrc and shadowed.lrc are left alone, and words.lrc fails. A new .lrc here changes both the
// summary line and the (1/6) progress text.
TEST(ConvertCommand, AllConvertsEveryRejectedLrcUnderTheFolder) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "a.lrc", Lrc);
    WriteTestFile(root + "deep\\er\\b.lrc", Lrc);
    WriteTestFile(root + "fine.lrc", Plain);
    WriteTestFile(root + "shadowed.lrc", Lrc);
    WriteTestFile(root + "shadowed.txt", Plain);
    WriteTestFile(root + "words.lrc", "nothing timed\n");
    // The plug-in shows this one, but without its second line.
    WriteTestFile(root + "partial.lrc", "[00:01]One\r\n[00:02.50]Two\r\n[00:04]Three\r\n");
    ProgramRun run = RunProgram({"convert", "--all", root});
    // The single failure sets status 1 for the whole run, but the other files are still converted.
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_TRUE(Has(run, "6 .lrc files: 3 converted, 2 already fine, 1 failed")) << run.output;
    // 2.50 rounds up to 3, so the entries stand at 1, 3 and 4 seconds, and the line the plug-in
    // dropped before is back.
    EXPECT_EQ(3, LoadedCount(LoadLyricFile((root + "partial.txt").c_str())));
    EXPECT_TRUE(Has(run, "failed: " + root + "words.lrc")) << run.output;
    EXPECT_TRUE(Has(run, "(1/6)")) << run.output;
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "a.txt").c_str())));
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "deep\\er\\b.txt").c_str())));
    EXPECT_FALSE(FileExists(root + "fine.txt"));
    // A .txt already stands beside shadowed.lrc, so that .lrc counts as fine and the .txt must
    // keep its content.
    EXPECT_EQ(Plain, ReadTestFile(root + "shadowed.txt"));
}

// Strip has to undo embed exactly, so the song is compared as a whole with its first bytes after
// two embeds and a strip.
TEST(EmbedCommand, EmbedExtractStripRoundTrip) {
    std::string root = NewTestRoot();
    std::string song = root + "Song.mp3";
    // The ID3v2 header is 10 bytes and declares a body of 2, the "xx", which makes 12. The length
    // is passed explicitly because the zero bytes would otherwise end the string early.
    std::string original = std::string("ID3\x03\x00\x00\x00\x00\x00\x02xx", 12) + Audio() + Id3v1();
    WriteTestFile(song, original);
    WriteTestFile(root + "Song.lrc", Lrc);
    ProgramRun embed = RunProgram({"embed", song, root + "Song.lrc"});
    ASSERT_EQ(0, embed.status) << embed.output;
    EXPECT_EQ(4, LoadedCount(ReadLyrics3Tag(song.c_str())));

    ProgramRun extract = RunProgram({"extract", song, root + "out.txt"});
    EXPECT_EQ(0, extract.status) << extract.output;
    EXPECT_EQ("[00:01]One\r\n[00:03]Two\r\n\r\n[00:04]Three\r\n", ReadTestFile(root + "out.txt"));
    // Without an output name the lyric goes to the console. The comparison is for equality, so not
    // even a status line may be added to it.
    ProgramRun toConsole = RunProgram({"extract", song});
    EXPECT_EQ("[00:01]One\r\n[00:03]Two\r\n\r\n[00:04]Three\r\n", toConsole.output);

    // A second embed replaces the tag rather than adding one.
    WriteTestFile(root + "Other.txt", "[00:05]Five\r\n[00:06]Six\r\n");
    ASSERT_EQ(0, RunProgram({"embed", song, root + "Other.txt"}).status);
    // Two entries mean that Other.txt replaced the first lyric; the 4 entries embedded before must
    // not remain.
    EXPECT_EQ(2, LoadedCount(ReadLyrics3Tag(song.c_str())));

    ProgramRun strip = RunProgram({"strip", song});
    EXPECT_EQ(0, strip.status) << strip.output;
    EXPECT_EQ(original, ReadTestFile(song));
    // Stripping a song without a tag is a success, so the command can be repeated without harm to
    // the file or the status.
    EXPECT_EQ(0, RunProgram({"strip", song}).status); // nothing left to strip
    EXPECT_EQ(original, ReadTestFile(song));
}

// Each step causes one failure and then compares the song with its earlier bytes. The steps share
// one song, so each has to leave it as the next expects, untagged unless the step writes another
// content itself.
TEST(EmbedCommand, FailuresLeaveTheSongUnchangedAndSayWhat) {
    std::string root = NewTestRoot();
    std::string lyric = root + "Song.txt";
    WriteTestFile(lyric, Plain);
    std::string song = root + "Song.mp3";
    std::string original = Audio() + Id3v1();
    WriteTestFile(song, original);

    // The attribute is cleared right after the run, before any check, so that later steps can
    // write the song.
    SetFileAttributesA(song.c_str(), FILE_ATTRIBUTE_READONLY);
    ProgramRun readOnly = RunProgram({"embed", song, lyric});
    SetFileAttributesA(song.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(1, readOnly.status);
    EXPECT_TRUE(Has(readOnly, "read-only")) << readOnly.output;
    EXPECT_EQ(original, ReadTestFile(song));

    // The player holds the song open without sharing it.
    HANDLE held = CreateFileA(song.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ProgramRun inUse = RunProgram({"embed", song, lyric});
    // The handle shares nothing, so it has to be closed before ReadTestFile can open the song
    // further down.
    CloseHandle(held);
    EXPECT_EQ(1, inUse.status);
    EXPECT_TRUE(Has(inUse, "another program has " + song + " open")) << inUse.output;
    EXPECT_TRUE(Has(inUse, "nothing was changed")) << inUse.output;
    EXPECT_EQ(original, ReadTestFile(song));

    // A player holds the song it plays open for reading, and lets others read it: embed and
    // strip say so, and leave the song as it was.
    auto whilePlaying = [&](const std::vector<std::string>& args) {
        // Taken anew on each call, because the song has no tag when embed is tried and has one
        // when strip is tried.
        std::string before = ReadTestFile(song);
        // Sharing for reading lets the program examine the song and get as far as its attempt to
        // write, which then fails.
        HANDLE playing = CreateFileA(song.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, playing);
        ProgramRun run = RunProgram(args);
        CloseHandle(playing);
        EXPECT_EQ(1, run.status) << run.output;
        EXPECT_TRUE(Has(run, "another program has " + song + " open")) << run.output;
        // Windows can report such a conflict in more than one way. The user has to be told that
        // another program has the song open, not that access was denied.
        EXPECT_FALSE(Has(run, "denied")) << run.output;
        EXPECT_EQ(before, ReadTestFile(song));
    };
    whilePlaying({"embed", song, lyric});
    // The real embed gives the following strip something to remove. The strip after it brings back
    // the original bytes that later steps compare with.
    ASSERT_EQ(0, RunProgram({"embed", song, lyric}).status);
    whilePlaying({"strip", song});
    ASSERT_EQ(0, RunProgram({"strip", song}).status);
    EXPECT_EQ(original, ReadTestFile(song));

    // Swapped arguments: a lyric file is no song, and stays as it was.
    WriteTestFile(root + "Song.lrc", Lrc);
    // The second name is the lyric itself, so song and lyric are then the same file. The refusal
    // has to come from the content, before anything is written.
    for (const std::string& notSong : {root + "Song.lrc", lyric}) {
        std::string before = ReadTestFile(notSong);
        ProgramRun swapped = RunProgram({"embed", notSong, lyric});
        EXPECT_EQ(1, swapped.status) << swapped.output;
        EXPECT_TRUE(Has(swapped, notSong + " is not an MP3 file")) << swapped.output;
        EXPECT_EQ(before, ReadTestFile(notSong));
    }

    // A lyric larger than the tag's field.
    std::string big;
    // Each line takes 7 + 400 + 2 = 409 bytes, so 300 lines make 122,700. A Lyrics3 v2 field gives
    // its size in five digits, which ends at 99999.
    for (int s = 1; s <= 300; ++s) {
        char line[16];
        snprintf(line, sizeof line, "[%02d:%02d]", s / 60, s % 60);
        big += line + std::string(400, 'x') + "\r\n";
    }
    WriteTestFile(root + "big.txt", big);
    ProgramRun tooBig = RunProgram({"embed", song, root + "big.txt"});
    EXPECT_EQ(1, tooBig.status);
    EXPECT_TRUE(Has(tooBig, "99999")) << tooBig.output;
    EXPECT_EQ(original, ReadTestFile(song));

    // A Lyrics3 v1 tag is left alone unless its replacement is asked for.
    std::string v1 = Audio() + "LYRICSBEGIN[00:01]Old\r\nLYRICSEND" + Id3v1();
    WriteTestFile(song, v1);
    ProgramRun old = RunProgram({"embed", song, lyric});
    EXPECT_EQ(1, old.status);
    EXPECT_TRUE(Has(old, "Lyrics3 v1")) << old.output;
    EXPECT_EQ(v1, ReadTestFile(song));
    EXPECT_EQ(0, RunProgram({"embed", song, lyric, "--replace-v1"}).status);
    // A v2 tag ends with LYRICS200, so the absence of LYRICSEND shows that the old v1 tag is gone
    // and not merely followed by a new one.
    EXPECT_EQ(std::string::npos, ReadTestFile(song).find("LYRICSEND"));

    // No temporary file is left behind by any of it.
    WIN32_FIND_DATAA data;
    // The search fails when no name matches, which is the expected result here. Only if a file was
    // found is there a handle to close.
    HANDLE search = FindFirstFileA((root + "*.tmp").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
}

// Checks what has to survive around the replaced lyric: fields of the old tag, file attributes,
// and the link between two names of one file.
TEST(EmbedCommand, TheSongKeepsItsAttributesHardLinksAndOtherFields) {
    std::string root = NewTestRoot();
    std::string lyric = root + "Song.txt";
    WriteTestFile(lyric, Plain);
    std::string song = root + "Song.mp3";
    // Four parts add up to 57 bytes: 11 for LYRICSBEGIN, 10 for IND, 14 for EAL and 22 for LYR.
    // Each field is a three-letter name, a five-digit size and its content.
    std::string old = "LYRICSBEGININD00002"
                      "10EAL00006GravelLYR00014[00:09]Old\r\n\r\n";
    std::string original = Audio() + old + "000057LYRICS200" + Id3v1();
    // The six digits 000057 in the song repeat this size by hand. A change to the old tag has to
    // change both, or the test song has an invalid tag.
    ASSERT_EQ(57u, old.size());
    WriteTestFile(song, original);

    ASSERT_TRUE(SetFileAttributesA(song.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ProgramRun embed = RunProgram({"embed", song, lyric});
    EXPECT_EQ(0, embed.status) << embed.output;
    // The line end straight after EAL shows that no other field is listed. LYR is not among those
    // kept, since the new lyric takes its place.
    EXPECT_TRUE(Has(embed, "the old tag's other fields kept: EAL\r\n")) << embed.output;
    EXPECT_NE(0u, GetFileAttributesA(song.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(std::string::npos, ReadTestFile(song).find("EAL00006Gravel"));
    SetFileAttributesA(song.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Both names of a hard-linked song see the new tag, and then the stripped song.
    std::string other = root + "Same song.mp3";
    // Both names refer to one file. A new file put in place of one name would leave the other with
    // the old bytes, so the reads through both names would then differ.
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), song.c_str(), nullptr));
    WriteTestFile(root + "Other.txt", "[00:05]Five\r\n[00:06]Six\r\n");
    ProgramRun linked = RunProgram({"embed", song, root + "Other.txt"});
    EXPECT_EQ(0, linked.status) << linked.output;
    EXPECT_TRUE(Has(linked, "2 hard links")) << linked.output;
    EXPECT_EQ(2, LoadedCount(ReadLyrics3Tag(other.c_str())));
    EXPECT_EQ(ReadTestFile(song), ReadTestFile(other));
    // Stripped through the second name and checked through the first, the opposite direction to
    // the embed above.
    ASSERT_EQ(0, RunProgram({"strip", other}).status);
    EXPECT_EQ(ReadTestFile(song), ReadTestFile(other));
    EXPECT_EQ(std::string::npos, ReadTestFile(song).find("LYRICSBEGIN"));
}

// Builds a song whose tag, own folder and lyrics folder each give a different result, then checks
// the numbered list for its order and for the arrow on the place shown.
TEST(WhereCommand, ListsThePlacesInThePluginsOrderAndTheOneItShows) {
    std::string root = NewTestRoot();
    std::string song = root + "Music\\Album\\Song.mp3";
    WriteTestFile(song, Audio());
    WriteTestFile(root + "Music\\Album\\Song.txt", "no tags\r\n");
    WriteTestFile(root + "Lyrics\\Album\\Song.lrc", Plain);
    // With MP3LastPath=1 the song's last folder, Album, is added below LyricDir, which gives the
    // Lyrics\Album\Song names expected in places 3 and 4.
    WriteTestFile(root + "plugin.ini",
                  "[Sorivel]\r\nLyricDir=" + root + "Lyrics\r\nMP3LastPath=1\r\n");
    ProgramRun run = RunProgram({"where", song, "--ini", root + "plugin.ini"});
    EXPECT_EQ(0, run.status) << run.output;
    size_t tag = run.output.find("1. the tag: no Lyrics3 v2 tag");
    size_t txt = run.output.find("2. " + root +
                                 "Music\\Album\\Song.txt: exists, without time tags the plug-in "
                                 "reads; a .lrc of the same name is not looked at");
    size_t dirTxt = run.output.find("3. " + root + "Lyrics\\Album\\Song.txt: not found");
    size_t dirLrc = run.output.find("4. " + root + "Lyrics\\Album\\Song.lrc: found: 2 entries  <-");
    EXPECT_NE(std::string::npos, tag) << run.output;
    EXPECT_LT(tag, txt) << run.output;
    EXPECT_LT(txt, dirTxt) << run.output;
    EXPECT_LT(dirTxt, dirLrc) << run.output;
    // A text not found gives npos, the largest value. The comparisons catch that for the middle
    // places, but a missing last place would pass them, so it is checked by itself, as the first
    // is.
    EXPECT_NE(std::string::npos, dirLrc) << run.output;

    // Without the lyrics folder's file nothing shows, and the window's message is quoted.
    RemoveTestFile(root + "Lyrics\\Album\\Song.lrc");
    // Status 1 says that no place holds a lyric the plug-in can show, and the output quotes the
    // message with the last name tried.
    ProgramRun none = RunProgram({"where", song, "--ini", root + "plugin.ini"});
    EXPECT_EQ(1, none.status);
    EXPECT_TRUE(Has(none, "its window says: \"Lyric file " + root +
                              "Lyrics\\Album\\Song.lrc or .txt not found!\""))
        << none.output;
}

// The tag comes first, so once it is found the files behind it cannot be shown. They still have to
// be listed, with what they contain.
TEST(WhereCommand, PlacesBehindTheOneShownAreListedAsNotReached) {
    std::string root = NewTestRoot();
    std::string song = root + "Song.mp3";
    WriteTestFile(song, Audio());
    WriteTestFile(root + "Lyric.txt", Plain);
    ASSERT_EQ(0, RunProgram({"embed", song, root + "Lyric.txt"}).status);
    WriteTestFile(root + "Song.txt", Plain);
    ProgramRun run = RunProgram({"where", song});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(Has(run, "1. the tag: found: 2 entries  <- the plug-in shows this one"))
        << run.output;
    EXPECT_TRUE(Has(run, root + "Song.txt: found: 2 entries (not reached")) << run.output;
    // Each place once: the beside-the-song file and the two lyrics-folder names.
    size_t notReached = 0;
    // Each search starts one character past the last hit; starting at the hit itself would find it
    // again without end.
    for (size_t at = run.output.find("(not reached"); at != std::string::npos;
         at = run.output.find("(not reached", at + 1)) {
        ++notReached;
    }
    EXPECT_EQ(3u, notReached) << run.output;
}

// No command word is given, only file names, as when files are dropped on the program. The kind of
// each file decides between converting and checking.
TEST(DroppedFiles, LrcFilesAreConvertedBesideThemselvesOthersChecked) {
    std::string root = NewTestRoot();
    WriteTestFile(root + "a.lrc", Lrc);
    WriteTestFile(root + "b.txt", Plain);
    ProgramRun run = RunProgram({root + "a.lrc", root + "b.txt"});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(Has(run, "converted: wrote " + root + "a.txt")) << run.output;
    EXPECT_TRUE(Has(run, "the plug-in shows it: 2 entries")) << run.output;
    EXPECT_EQ(4, LoadedCount(LoadLyricFile((root + "a.txt").c_str())));
}

TEST(DroppedFiles, ManyFilesGiveASummaryAndWhatFitsTheBox) {
    std::vector<DroppedAccount> accounts;
    for (int i = 0; i < 300; ++i) {
        std::string name = "C:\\Lyrics\\song " + std::to_string(i);
        // Only 7, 107 and 207 are bad, all of them odd. That leaves 150 even ones shown as they
        // are and 150 - 3 = 147 converted, the numbers in the expected summary.
        bool bad = i % 100 == 7;
        accounts.push_back({name + ".txt:\r\n  " +
                                (bad ? "the plug-in does not show it\r\n  and why\r\n"
                                     : "the plug-in shows it: 3 entries\r\n"),
                            bad     ? DroppedProblem
                            : i % 2 ? DroppedConverted
                                    : DroppedShows});
    }
    for (int budget : {12, 40}) {
        std::string text = DroppedSummary(accounts, budget);
        // Starts at 1 because text without any line end still fills one line, so a line end at the
        // very end counts as one more.
        int lines = 1;
        for (char c : text) {
            lines += c == '\n';
        }
        EXPECT_LE(lines, budget) << text;
        EXPECT_EQ(0u, text.find("300 files: 150 shown as they are, 147 converted, 3 not shown"))
            << text;
        // What needs the user comes first, and the rest is counted, not dropped silently.
        EXPECT_NE(std::string::npos, text.find("song 7.txt:")) << text;
        // File 0 comes before file 7 in the input, so this order holds only if the problems are
        // moved to the front.
        EXPECT_LT(text.find("song 7.txt:"), text.find("song 0.txt:")) << text;
        EXPECT_NE(std::string::npos, text.find("more files")) << text;
    }
    // Three accounts of two lines each fit easily into 40, so nothing may be left out and no
    // "more" line may appear.
    std::vector<DroppedAccount> few(accounts.begin(), accounts.begin() + 3);
    std::string all = DroppedSummary(few, 40);
    EXPECT_EQ(std::string::npos, all.find("more")) << all;
    EXPECT_NE(std::string::npos, all.find("song 2.txt:")) << all;
}

TEST(DroppedFiles, TheCharsetIsTheOneOfThePluginIniBesideTheProgram) {
    // The program as installed: in the player's Plugins folder, beside the plug-in's settings.
    std::string root = NewTestRoot();
    std::string plugins = root + "Plugins\\";
    WriteTestFile(plugins + "plugin.ini", "[Sorivel]\r\nLanguage=13\r\n");
    // A copy is started because the settings are looked up beside the running program, and this
    // plugin.ini must not lie beside the built one.
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), (plugins + "sorivel-lyrics.exe").c_str(), FALSE));
    WriteTestFile(root + "ru.lrc", "[00:01.00]\xD0\xAF\n[00:02.00]B\n");
    // The quotes keep each path in one piece if it contains spaces. CreateProcessA gets no
    // separate program name below, so it takes the first quoted part as the program.
    std::string command = "\"" + plugins + "sorivel-lyrics.exe\" \"" + root + "ru.lrc\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 60000);
    // 9 is no status these tests expect, so it fails the check if the real code cannot be read. A
    // process still running after the 60-second wait also gives a code other than 0.
    DWORD code = 9;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(0u, code);
    // DF is the 1251 byte for the letter in ru.lrc. No charset was named on the command line, so
    // it can only have come from Language=13.
    EXPECT_EQ("[00:01]\xDF\r\n[00:02]B\r\n", ReadTestFile(root + "ru.txt"));
}
#endif
