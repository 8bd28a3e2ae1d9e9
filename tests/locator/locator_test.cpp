#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "tests/locator/player.h"
#include "tests/support/test_files.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "tests/native/standin.h"
#endif

namespace {
// A lyric that parses, told apart from the others by its first line.
std::string Lyric(const std::string& firstLine) {
    return "[00:01]" + firstLine + "\r\n[00:02]second line\r\n";
}

std::string Digits(int value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// An MP3 file's tail: some stand-in audio, a Lyrics3 v2 tag whose lyric field holds `lyric`
// behind an IND field, and optionally an ID3v1 tag.
std::string SongWithTag(const std::string& lyric, bool id3v1) {
    std::string block = "LYRICSBEGIN" + std::string("IND00002") + "10" + "LYR" +
                        Digits(static_cast<int>(lyric.size()), 5) + lyric;
    std::string song =
        std::string(300, '\xFF') + block + Digits(static_cast<int>(block.size()), 6) + "LYRICS200";
    if (id3v1) {
        song += "TAG" + std::string(125, ' ');
    }
    return song;
}

// A file that reports `size` bytes without holding them (sparse under Wine).
void WriteLargeTestFile(const std::string& path, unsigned long long size) {
#ifdef _WIN32
    WriteTestFile(path, "");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LONG high = static_cast<LONG>(size >> 32);
    SetFilePointer(file, static_cast<LONG>(size & 0xFFFFFFFFu), &high, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
#else
    StandinPutShortFile(path, "", static_cast<DWORD>(size));
#endif
}

std::string FirstLine() {
    if (LyricTimeline.Count < 1 || !LyricTimeline.Text) {
        return "(nothing loaded)";
    }
    const LyricEntry& e = LyricTimeline.Entries[0];
    return std::string(LyricTimeline.Text + e.TextOffset, e.TextLength);
}

class Locator : public ::testing::Test {
public:
    void SetUp() override {
        saved = Settings;
        root = NewTestRoot();
        Settings.WithinMP3 = 1;
        Settings.SameDir = 1;
        Settings.CustomPathEnabled = 1;
        Settings.MP3LastPath = 1;
        SetLyricDir(root + "Lyrics");
        album = root + "Music\\Artist\\Album\\";
        song = album + "Song.mp3";
        PlayerStart(root + "Player\\", 5900);
        PlayerSetSongs({root + "Music\\Other.mp3", song}, 1);
        lstrcpyA(StatusText, "left from before");
    }
    void TearDown() override {
        PlayerStop();
        ReleaseLyricText();
        Settings = saved;
    }
    void SetLyricDir(const std::string& dir) {
        lstrcpynA(Settings.LyricDir, dir.c_str(), sizeof Settings.LyricDir);
    }
    void PlaySong(const std::string& path) {
        song = path;
        PlayerSetSongs({path}, 0);
    }
    // Names the file so the message reads as "... not found" for it.
    static std::string NotFound(const std::string& lrc) {
        return "Lyric file " + lrc + " or .txt not found!";
    }

    SettingsRecord saved;
    std::string root;
    std::string album;
    std::string song;
};

TEST_F(Locator, NothingAnywhereTriesEveryPlaceInOrderAndNamesTheFolderLrc) {
    for (const char* separator : {"", "\\"}) {
        SCOPED_TRACE(separator);
        SetLyricDir(root + "Lyrics" + separator);
#ifndef _WIN32
        StandinClearFiles();
#endif
        EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
        std::string folderLrc = root + "Lyrics\\Album\\Song.lrc";
        EXPECT_STREQ(NotFound(folderLrc).c_str(), StatusText);
        EXPECT_STREQ(folderLrc.c_str(), LyricFileName);
#ifndef _WIN32
        EXPECT_EQ(song + "\n" + album + "Song.txt\n" + album + "Song.lrc\n" + root +
                      "Lyrics\\Album\\Song.txt\n" + folderLrc + "\n",
                  StandinOpenLog());
        EXPECT_EQ(0, StandinOpenFileCount());
#endif
    }
}

// Every place holds a lyric, then the winning one is taken away: each place wins exactly when
// the places before it have none.
TEST_F(Locator, TheFirstPlaceWithALyricWinsInTheGivenOrder) {
    WriteTestFile(song, SongWithTag(Lyric("tag with ID3v1"), true));
    WriteTestFile(album + "Song.txt", Lyric("beside txt"));
    WriteTestFile(album + "Song.lrc", Lyric("beside lrc"));
    WriteTestFile(root + "Lyrics\\Album\\Song.txt", Lyric("folder txt"));
    WriteTestFile(root + "Lyrics\\Album\\Song.lrc", Lyric("folder lrc"));

    struct Step {
        const char* expected;
        void (*takeAway)(Locator&);
    };
    const Step steps[] = {
        {"tag with ID3v1",
         [](Locator& t) { WriteTestFile(t.song, SongWithTag(Lyric("tag alone"), false)); }},
        {"tag alone", [](Locator& t) { WriteTestFile(t.song, std::string(500, 'a')); }},
        {"beside txt", [](Locator& t) { RemoveTestFile(t.album + "Song.txt"); }},
        {"beside lrc", [](Locator& t) { RemoveTestFile(t.album + "Song.lrc"); }},
        {"folder txt", [](Locator& t) { RemoveTestFile(t.root + "Lyrics\\Album\\Song.txt"); }},
        {"folder lrc", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        lstrcpyA(StatusText, "left from before");
        EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
        EXPECT_EQ(step.expected, FirstLine());
        EXPECT_STREQ("", StatusText);
        if (step.takeAway) {
            step.takeAway(*this);
        }
    }
}

TEST_F(Locator, SwitchedOffPlacesAreSkipped) {
    WriteTestFile(song, SongWithTag(Lyric("tag"), true));
    WriteTestFile(album + "Song.txt", Lyric("beside"));
    WriteTestFile(root + "Lyrics\\Album\\Song.txt", Lyric("folder"));
    Settings.WithinMP3 = 0;
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("beside", FirstLine());
    Settings.SameDir = 0;
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("folder", FirstLine());
}

TEST_F(Locator, TheLyricsFolderRepeatsAsManyLastFoldersAsMP3LastPathSays) {
    Settings.WithinMP3 = 0;
    Settings.SameDir = 0;
    const struct {
        int lastPath;
        std::string relative;
    } cases[] = {
        {0, "Song.txt"},
        {1, "Album\\Song.txt"},
        {2, "Artist\\Album\\Song.txt"},
        {3, "Music\\Artist\\Album\\Song.txt"},
        // More folders than the path has: everything behind the drive's backslash.
        {99, album.substr(3) + "Song.txt"},
        {-4, "Song.txt"}, // a negative count keeps no folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastPath);
        Settings.MP3LastPath = c.lastPath;
        std::string name = root + "Lyrics\\" + c.relative;
        WriteTestFile(name, Lyric(c.relative));
        EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
        EXPECT_EQ(c.relative, FirstLine());
        RemoveTestFile(name);
    }
}

// The names the folder step builds, read from its "not found" message: nothing beside the
// song is tried, so the message always names the folder's lrc file.
TEST_F(Locator, FolderNamesForUnusualPathsAndLyricDirs) {
    Settings.WithinMP3 = 0;
    Settings.SameDir = 0;
    const struct {
        const char* song;
        const char* lyricDir;
        int lastPath;
        const char* expected;
    } cases[] = {
        // The first two characters of a network path are not counted backslashes.
        {"\\\\Server\\Share\\Song.mp3", "D:\\Lyrics", 1, "D:\\Lyrics\\Share\\Song.lrc"},
        {"\\\\Server\\Share\\Song.mp3", "D:\\Lyrics", 5, "D:\\Lyrics\\Share\\Song.lrc"},
        {"C:\\Song.mp3", "D:\\Lyrics\\", 2, "D:\\Lyrics\\Song.lrc"},
        // No counted backslash: the file name alone, directly in the lyrics folder.
        {"Song.mp3", "D:\\Lyrics", 1, "D:\\Lyrics\\Song.lrc"},
        {"C:Song.mp3", "D:\\Lyrics", 1, "D:\\Lyrics\\Song.lrc"},
        {"\\\\Song.mp3", "D:\\Lyrics", 1, "D:\\Lyrics\\Song.lrc"},
        // An empty LyricDir gets no backslash in front of the relative part.
        {"C:\\Music\\Album\\Song.mp3", "", 1, "Album\\Song.lrc"},
        {"C:\\Music\\Album\\Song.mp3", "D:\\", 0, "D:\\Song.lrc"},
        {"C:\\Music\\Album\\Song.mp3", "D:\\Lyrics", 2147483647,
         "D:\\Lyrics\\Music\\Album\\Song.lrc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.song) + " in " + c.lyricDir);
        PlaySong(c.song);
        SetLyricDir(c.lyricDir);
        Settings.MP3LastPath = c.lastPath;
        EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
        EXPECT_STREQ(NotFound(c.expected).c_str(), StatusText);
    }
}

TEST_F(Locator, ATxtBesideWithoutTimeTagsPassesSilentlyAndItsLrcIsNotTried) {
    WriteTestFile(album + "Song.txt", "words without any time tag\r\n");
    WriteTestFile(album + "Song.lrc", Lyric("beside lrc"));
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ(NotFound(root + "Lyrics\\Album\\Song.lrc").c_str(), StatusText);
}

TEST_F(Locator, ATxtInTheFolderWithoutTimeTagsIsReportedAndItsLrcIsNotTried) {
    std::string folder = root + "Lyrics\\Album\\";
    WriteTestFile(folder + "Song.txt", "[00:01]only one timed line");
    WriteTestFile(folder + "Song.lrc", Lyric("folder lrc"));
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Incompatible! No time tag in lyric file " + folder + "Song.txt",
              std::string(StatusText));
}

TEST_F(Locator, FolderFailuresOfAnExistingTxtAreReported) {
    std::string txt = root + "Lyrics\\Album\\Song.txt";
    // The largest lyric file is still read: its blanks hold no time tag.
    WriteTestFile(txt, std::string(MaxLyricFileSize, ' '));
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Incompatible! No time tag in lyric file " + txt, std::string(StatusText));
    // One byte more is too large for any lyric: refused before anything is allocated or read.
    WriteLargeTestFile(txt, MaxLyricFileSize + 1);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Error! Lyric file " + txt + " corrupted!", std::string(StatusText));
#ifdef _WIN32
    // Only the low word of this size is small: it must not be taken for the size.
    WriteLargeTestFile(txt, (1ull << 32) + 20);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Error! Lyric file " + txt + " corrupted!", std::string(StatusText));
    RemoveTestFile(txt);
#else
    StandinPutShortFile(txt, "[00:01]a\r\n", 40);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Error! Lyric file " + txt + " corrupted!", std::string(StatusText));

    // The beside files do not exist and allocate nothing; the folder's txt is the first.
    WriteTestFile(txt, Lyric("folder"));
    StandinFailAllocations(1);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    StandinFailAllocations(0);
    EXPECT_STREQ("Memory Allocation Error! Please restart...", StatusText);
    EXPECT_EQ(nullptr, LyricTimeline.Text);
    EXPECT_EQ(0, StandinOpenFileCount());
#endif
}

TEST_F(Locator, TheSongNameIsCutBehindItsLastDotEvenInAFolderName) {
    Settings.WithinMP3 = 0;
    PlaySong(root + "My.Music\\Song");
    WriteTestFile(root + "My.lrc", Lyric("cut at the folder's dot"));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("cut at the folder's dot", FirstLine());

    PlaySong("C:\\NoDotHere\\Song");
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Invalid song name in playlist...", StatusText);
}

TEST_F(Locator, WithTheCustomPathOffTheFolderIsNotSearchedAndTheLastFileTriedIsNamed) {
    Settings.CustomPathEnabled = 0;
    WriteTestFile(root + "Lyrics\\Album\\Song.txt", Lyric("folder"));
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ(NotFound(album + "Song.lrc").c_str(), StatusText);

    WriteTestFile(album + "Song.txt", "no tags here");
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Incompatible! No time tag in lyric file " + album + "Song.txt",
              std::string(StatusText));

    // Only the tag is left to search, and the song has none.
    Settings.SameDir = 0;
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("No lyric found: no lyric file search is enabled!", StatusText);

    // The tag still counts when it holds a lyric.
    WriteTestFile(song, SongWithTag(Lyric("tag"), false));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("", StatusText);
}

TEST_F(Locator, HostQueriesComeInTheirOrder) {
    // The host gives the entry's name: no playlist file is needed.
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("position version entry:1", PlayerQueryLog());

    // No name from the host and no playlist file: the version is asked again for the message.
    PlayerStop();
    PlayerStart(root + "Player2\\", 5900);
    PlayerSetSongs({song}, 0);
    PlayerAnswerNullEntry(true);
    PlayerWritePlaylistFile(false);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("position version entry:0 version", PlayerQueryLog());
}

TEST_F(Locator, OnlyHostsFrom2004AreAskedForTheEntrysName) {
    const struct {
        int version;
        const char* log;
    } cases[] = {{2003, "position version"}, {2004, "position version entry:1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        PlayerSetVersion(c.version);
        // The playlist file holds the song too, so both ways lead to the same lookup.
        PlayerSetSongs({root + "Music\\Other.mp3", song}, 1);
        EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
        EXPECT_EQ(c.log, PlayerQueryLog());
        EXPECT_STREQ(NotFound(root + "Lyrics\\Album\\Song.lrc").c_str(), StatusText);
    }
}

// An empty name from the host is no answer: the entry is read from the playlist file.
TEST_F(Locator, AnEmptyNameFromTheHostFallsBackToThePlaylistFile) {
    PlayerSetSongs({""}, 0);
    PlayerWritePlaylistFile(false);
    WriteTestFile(PlayerPlaylistPath(), "#EXTM3U\r\n#EXTINF:200,Song\r\n" + song + "\r\n");
    WriteTestFile(album + "Song.txt", Lyric("through the playlist file"));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("through the playlist file", FirstLine());
    EXPECT_EQ("position version entry:0", PlayerQueryLog());
}

TEST_F(Locator, OldHostsAreNotAskedForTheNameAndTheirPlaylistIsRead) {
    PlayerStop();
    PlayerStart(root + "Old\\", 1500);
    PlayerSetSongs({root + "Music\\Other.mp3", song}, 1);
    WriteTestFile(album + "Song.txt", Lyric("found through winamp.pl"));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("found through winamp.pl", FirstLine());
    EXPECT_EQ("position version", PlayerQueryLog());
    EXPECT_EQ(root + "Old\\winamp.pl", PlayerPlaylistPath());
}

TEST_F(Locator, AMissingPlaylistFileIsNamedAsTheFileLookedFor) {
    const struct {
        int version;
        const char* extension;
    } cases[] = {{1500, "pl"}, {5811, "pl"}, {5812, "m3u"}, {6000, "m3u"}, {6402, "m3u"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        PlayerStop();
        std::string folder = root + "Player" + std::to_string(c.version) + "\\";
        PlayerStart(folder, c.version);
        PlayerSetSongs({song}, 0);
        PlayerAnswerNullEntry(true);
        PlayerWritePlaylistFile(false);
        // The other name holds the song: it must not be read instead.
        std::string other = c.extension[0] == 'p' ? "winamp.m3u" : "winamp.pl";
        WriteTestFile(folder + other, song + "\r\n");
        EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
        EXPECT_EQ(std::string("Playlist file (winamp.") + c.extension + ") not found!",
                  std::string(StatusText));
        EXPECT_STREQ("", SongPath);
    }
}

class Playlist : public Locator {
protected:
    void SetUp() override {
        Locator::SetUp();
        PlayerAnswerNullEntry(true);
        PlayerWritePlaylistFile(false);
    }
    // The entry `index` of a playlist file holding `text`: the result, and the name in `name`.
    int Entry(const std::string& text, int index, std::string& name) {
        WriteTestFile(PlayerPlaylistPath(), text);
        char path[LyricPathSize];
        lstrcpyA(path, "left from before");
        int r = ReadPlaylistEntry(PlayerWindow(), index, path);
        name = path;
        return r;
    }
};

TEST_F(Playlist, EntriesAreCountedByLinesThatDoNotBeginWithAHash) {
    const std::string m3u =
        "#EXTM3U\r\n#EXTINF:200,Artist - Title\r\nC:\\a.mp3\r\n#EXTINF:180,X\r\nC:\\b.mp3\r\n";
    const struct {
        std::string text;
        int index;
        int result;
        const char* name;
    } cases[] = {
        {m3u, 0, 1, "C:\\a.mp3"},
        {m3u, 1, 1, "C:\\b.mp3"},
        {m3u, 2, 1, ""},
        {m3u, 3, 0, ""},
        {m3u, -1, 0, ""},
        // A "#" inside a name is part of the name and shifts nothing.
        {"C:\\#1 Hits\\a.mp3\r\nC:\\b#2.mp3\r\nC:\\c.mp3\r\n", 1, 1, "C:\\b#2.mp3"},
        {"C:\\#1 Hits\\a.mp3\r\nC:\\b#2.mp3\r\nC:\\c.mp3\r\n", 2, 1, "C:\\c.mp3"},
        // Empty lines are entries; the last line needs no line end.
        {"\r\nC:\\a.mp3\r\nC:\\b.mp3", 1, 1, "C:\\a.mp3"},
        {"\r\nC:\\a.mp3\r\nC:\\b.mp3", 2, 1, "C:\\b.mp3"},
        {"\r\nC:\\a.mp3\r\nC:\\b.mp3", 3, 0, ""},
        // The byte behind a CR is passed over even when it is not an LF.
        {"C:\\a.mp3\rC:\\b.mp3\r", 1, 1, ":\\b.mp3"},
        {"", 0, 1, ""},
        {"", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " #" + std::to_string(c.index));
        std::string name;
        EXPECT_EQ(c.result, Entry(c.text, c.index, name));
        EXPECT_EQ(c.name, name);
    }
}

TEST_F(Playlist, AnEmptyOrMissingEntryEndsTheLookupAsAnInvalidName) {
    WriteTestFile(PlayerPlaylistPath(), "#EXTM3U\r\n#EXTINF:200,A\r\nC:\\a.mp3\r\n");
    PlayerSetSongs({"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"}, 2);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Invalid song name in playlist...", StatusText);

    WriteTestFile(PlayerPlaylistPath(), "");
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Invalid song name in playlist...", StatusText);
}

TEST_F(Playlist, TheEntryFromThePlaylistFileLeadsToTheLyric) {
    WriteTestFile(PlayerPlaylistPath(),
                  "#EXTM3U\r\n#EXTINF:1,One\r\nC:\\x.mp3\r\n#EXTINF:2,Two\r\n" + song + "\r\n");
    WriteTestFile(album + "Song.lrc", Lyric("from the playlist file"));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("from the playlist file", FirstLine());
}

TEST_F(Playlist, ReadFailuresAreReported) {
    WriteLargeTestFile(PlayerPlaylistPath(), MaxPlaylistFileSize + 1);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error reading playlist file!", StatusText);
    EXPECT_STREQ("", SongPath);
    RemoveTestFile(PlayerPlaylistPath());
#ifndef _WIN32
    StandinPutShortFile(PlayerPlaylistPath(), "C:\\a.mp3", 30);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error reading playlist file!", StatusText);

    WriteTestFile(PlayerPlaylistPath(), song + "\r\n");
    StandinFailAllocations(1);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    StandinFailAllocations(0);
    EXPECT_STREQ("Memory Allocation Error! Please restart...", StatusText);
    EXPECT_EQ(0, StandinOpenFileCount());
#endif
}

// Names that do not fit their 260-byte buffers are refused, never cut.
TEST_F(Playlist, APlaylistLineLongerThanAPathIsRefused) {
    std::string name;
    std::string longest = "C:\\" + std::string(252, 'x') + ".mp3"; // 259 characters
    EXPECT_EQ(1, Entry(longest + "\r\n", 0, name));
    EXPECT_EQ(longest, name);
    EXPECT_EQ(SongNameTooLong, Entry("C:\\" + std::string(253, 'x') + ".mp3\r\n", 0, name));
    EXPECT_EQ("", name);

    WriteTestFile(PlayerPlaylistPath(), "C:\\" + std::string(293, 'x') + ".mp3\r\n");
    PlayerSetSongs({"C:\\a.mp3"}, 0);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Song file name in playlist too long...", StatusText);
}

TEST_F(Locator, AHostFileNameLongerThanAPathIsRefused) {
    PlaySong("C:\\" + std::string(300, 'y') + ".mp3");
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Song file name in playlist too long...", StatusText);
    EXPECT_STREQ("", SongPath);
}

TEST_F(Locator, AHostFolderTooDeepForThePlaylistNameIsRefused) {
    PlayerAnswerNullEntry(true);
    std::string deep = "C:\\" + std::string(247, 'd') + "\\"; // 251 characters
    lstrcpyA(HostDirectory, deep.c_str());
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Playlist file name too long...", StatusText);
}

TEST_F(Locator, ALyricsFolderNameThatDoesNotFitIsRefusedAndNothingIsOpened) {
    Settings.WithinMP3 = 0;
    Settings.SameDir = 0;
    Settings.MP3LastPath = 3;
    // 259 characters of LyricDir, the longest its field holds.
    std::string dir = "C:\\" + std::string(256, 'L');
    SetLyricDir(dir);
#ifndef _WIN32
    StandinClearFiles();
#endif
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Lyric file name too long...", StatusText);
#ifndef _WIN32
    EXPECT_EQ("", StandinOpenLog());
#endif

    // One character shorter than the limit on the other side: the name of exactly 259
    // characters is still tried.
    PlaySong("C:\\Music\\Song.mp3");
    Settings.MP3LastPath = 0;
    std::string fits = "C:\\" + std::string(259 - 3 - 1 - 8, 'L'); // + "\Song.txt"
    SetLyricDir(fits);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ(NotFound(fits + "\\Song.lrc").c_str(), StatusText);
    EXPECT_EQ(259, lstrlenA(LyricFileName));
}

TEST_F(Locator, ABesideNameThatDoesNotFitIsSkippedAndNotOpened) {
    Settings.WithinMP3 = 0;
    Settings.MP3LastPath = 0;
    // A 259-character song path: cut behind its dot and given "txt" it would need 261.
    std::string prefix = root + "Music\\";
    std::string longSong = prefix + std::string(259 - prefix.size() - 4, 'F') + "\\S.a";
    ASSERT_EQ(259u, longSong.size());
    PlaySong(longSong);
#ifndef _WIN32
    StandinClearFiles();
#endif
    WriteTestFile(root + "Lyrics\\S.txt", Lyric("folder"));
    EXPECT_EQ(1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("folder", FirstLine());
#ifndef _WIN32
    EXPECT_EQ(root + "Lyrics\\S.txt\n", StandinOpenLog());
#endif

    Settings.CustomPathEnabled = 0;
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_STREQ("Error! Lyric file name too long...", StatusText);
}
// The two tests below race a writer against the lookup on purpose, with no lock, to show that
// no torn text makes the lookup write or read past a buffer; a race detector would only report
// the race they are made of.
#if defined(__SANITIZE_THREAD__)
#define SORIVEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SORIVEL_THREAD_SANITIZER 1
#endif
#endif
bool UnderThreadSanitizer() {
#ifdef SORIVEL_THREAD_SANITIZER
    return true;
#else
    return false;
#endif
}

// The preferences dialog may replace LyricDir on the host's thread while a lookup runs: whatever
// the lookup sees of it, every name it builds stays inside its buffer, and the folder's name is
// one of the two the field held.
TEST_F(Locator, ALyricDirChangingDuringTheLookupNeverOverrunsAName) {
    if (UnderThreadSanitizer()) {
        GTEST_SKIP() << "a deliberate race";
    }
    Settings.WithinMP3 = 0;
    Settings.SameDir = 0;
    Settings.MP3LastPath = 1;
    // 251 characters; its relative part 'aaa...\S.' leaves room for "D:\" only.
    PlaySong("C:\\" + std::string(241, 'a') + "\\S.mp3");
    PlayerWritePlaylistFile(false);
    const std::string shortDir = "D:\\";
    const std::string longDir = "D:\\" + std::string(256, 'L'); // 259, the most the field holds
    SetLyricDir(longDir);
    std::atomic<bool> stop(false);
    std::thread dialog([&] {
        while (!stop.load()) {
            lstrcpyA(Settings.LyricDir, shortDir.c_str());
            lstrcpyA(Settings.LyricDir, longDir.c_str());
        }
    });
    const std::string shortName = shortDir + std::string(241, 'a') + "\\S.lrc";
    int shortNames = 0;
    int refused = 0;
    int odd = 0;
#ifdef _WIN32
    const int lookups = 3000;
#else
    const int lookups = 30000;
#endif
    for (int i = 0; i < lookups; ++i) {
        LocateLyrics(PlayerWindow());
        if (StatusText == NotFound(shortName)) {
            ++shortNames;
        } else if (std::string(StatusText) == "Error! Lyric file name too long...") {
            ++refused;
        } else {
            ++odd;
        }
    }
    stop = true;
    dialog.join();
    // Each lookup saw one whole LyricDir, the short one (a name) or the long one (refused).
    EXPECT_EQ(0, odd);
    EXPECT_EQ(lookups, shortNames + refused);
}

#ifndef _WIN32
// The host's buffer for the entry's name is the host's own: the lookup copies it once, bounded,
// however the host rewrites it meanwhile.
const char* entryBuffer = nullptr;
LRESULT AnswerFromBuffer(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != HostQueryMessage) {
        return 0;
    }
    if (lParam == HostQueryVersion) {
        return 5900;
    }
    return lParam == HostQueryEntryFile ? reinterpret_cast<LRESULT>(entryBuffer) : 0;
}

TEST_F(Locator, AHostNameChangingDuringTheLookupNeverOverrunsSongPath) {
    if (UnderThreadSanitizer()) {
        GTEST_SKIP() << "a deliberate race";
    }
    Settings.WithinMP3 = 0;
    Settings.SameDir = 0;
    // The host keeps entry names in a buffer of 1040 bytes.
    static char hostBuffer[1040];
    const std::string shortName = "C:\\Music\\Song.mp3";
    const std::string longName = "C:\\" + std::string(1000, 'n') + ".mp3";
    lstrcpyA(hostBuffer, shortName.c_str());
    entryBuffer = hostBuffer;
    StandinSetMessageHandler(AnswerFromBuffer);
    std::atomic<bool> stop(false);
    std::thread host([&] {
        while (!stop.load()) {
            lstrcpyA(hostBuffer, shortName.c_str());
            lstrcpyA(hostBuffer, longName.c_str());
        }
    });
    int failed = 0;
    for (int i = 0; i < 30000; ++i) {
        // Whatever name it read, the lookup finds no lyric there and says why.
        if (LocateLyrics(PlayerWindow()) != -1 || StatusText[0] == '\0' ||
            !memchr(SongPath, 0, sizeof SongPath) ||
            !memchr(LyricFileName, 0, sizeof LyricFileName)) {
            ++failed;
        }
    }
    stop = true;
    host.join();
    EXPECT_EQ(0, failed);
}

// A lyric file without enough time tags leaves one entry; a later file whose read comes back
// short puts its own, shorter block in place, and no entry may point into the one before.
TEST_F(Locator, AShortReadAfterAFileWithoutTagsLeavesNoEntryOutsideTheBlock) {
    Settings.WithinMP3 = 0;
    WriteTestFile(album + "Song.txt", std::string(2950, ' ') + "[00:01]one timed line only");
    StandinPutShortFile(root + "Lyrics\\Album\\Song.txt", "[00:01]a\r\n", 20);
    EXPECT_EQ(-1, LocateLyrics(PlayerWindow()));
    EXPECT_EQ("Error! Lyric file " + root + "Lyrics\\Album\\Song.txt corrupted!",
              std::string(StatusText));
    for (int i = 0; i < LyricTimeline.Count; ++i) {
        const LyricEntry& e = LyricTimeline.Entries[i];
        EXPECT_LE(e.TextOffset + e.TextLength, 20 + 16) << i;
    }
}
#endif
} // namespace
