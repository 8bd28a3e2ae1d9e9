// The lookup with a song path given directly, as `where` runs it: each place it tries is told,
// in the lookup's order, with the reader's result.
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "settings/settings.h"
#include "tests/support/test_files.h"
#include <gtest/gtest.h>
#include <string>

namespace {
// Kept at file scope because Record is a plain function with no context argument to carry it.
std::string Tried;

void Record(int place, const char* name, int result) {
    Tried += std::to_string(place) + " " + name + " " + std::to_string(result) + "\n";
}

// Settings and LyricPlaceTried are shared by the whole process, so each test puts both back, even
// after a failed check.
class Places : public ::testing::Test {
public:
    void SetUp() override {
        saved = Settings;
        root = NewTestRoot();
        // With these four on, the lookup has three places: the song itself, its own folder, and
        // LyricDir followed by the song's last folder, Lyrics\Album.
        Settings.WithinMP3 = 1;
        Settings.SameDir = 1;
        Settings.CustomPathEnabled = 1;
        Settings.MP3LastPath = 1;
        lstrcpyA(Settings.LyricDir, (root + "Lyrics").c_str());
        song = root + "Music\\Album\\Song.mp3";
        // The song exists but holds no lyric, which is told as -3; a file that is not there is
        // told as -1.
        WriteTestFile(song, std::string(400, 'a'));
        Tried.clear();
        LyricPlaceTried = Record;
    }
    void TearDown() override {
        LyricPlaceTried = nullptr;
        Settings = saved;
    }
    SettingsRecord saved;
    std::string root;
    std::string song;
};
} // namespace

TEST_F(Places, EveryPlaceIsToldInOrderWhenNoneHoldsALyric) {
    EXPECT_EQ(-1, LocateSongLyrics(song.c_str()));
    std::string album = root + "Music\\Album\\Song.";
    std::string lyrics = root + "Lyrics\\Album\\Song.";
    // Within a folder, txt is tried before lrc.
    EXPECT_EQ("1 " + song + " -3\n" + "2 " + album + "txt -1\n" + "2 " + album + "lrc -1\n" + "3 " +
                  lyrics + "txt -1\n" + "3 " + lyrics + "lrc -1\n",
              Tried);
    EXPECT_EQ("Lyric file " + lyrics + "lrc or .txt not found!", std::string(StatusText));
}

// The second file would load too, but no line for place 3 may appear once place 2 has given 1.
TEST_F(Places, TheLookupStopsAtTheFirstLyricThatLoads) {
    WriteTestFile(root + "Music\\Album\\Song.lrc", "[00:01]A\r\n[00:02]B\r\n");
    WriteTestFile(root + "Lyrics\\Album\\Song.txt", "[00:01]C\r\n[00:02]D\r\n");
    EXPECT_EQ(1, LocateSongLyrics(song.c_str()));
    std::string album = root + "Music\\Album\\Song.";
    EXPECT_EQ("1 " + song + " -3\n" + "2 " + album + "txt -1\n" + "2 " + album + "lrc 1\n", Tried);
    EXPECT_EQ("", std::string(StatusText));
}

// The path has 307 characters, past the 260 of MAX_PATH; it must be refused before any place is
// told, yet still leave a status message.
TEST_F(Places, APathTooLongForTheLookupIsRefusedUntried) {
    std::string longPath = "C:\\" + std::string(300, 'x') + ".mp3";
    EXPECT_EQ(-1, LocateSongLyrics(longPath.c_str()));
    EXPECT_EQ("", Tried);
    EXPECT_NE('\0', StatusText[0]);
}
