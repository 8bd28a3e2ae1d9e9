// Hostile files on the user's disk, met the way a player meets them: each is the current song's
// lyric file, the song file's tag, the host's playlist or plugin.ini while the plug-in runs in
// the stand-in host. Whatever the file holds, the host must keep running, every render tick
// must answer, the plug-in must say why it shows no lyric, and the next good song must load.
//
// Every case runs twice: through the real DLL, where only what a user sees can be checked (with
// HideNoLyric on, a song without lyric hides the window and one with lyric shows it), and
// through the plug-in linked into this program, whose StatusText and timeline can be read.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "lyrics/timeline.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "tests/support/test_files.h"
#include "tests/support/timeline_check.h"

namespace {
const char Section[] = "Sorivel";
// The linked plug-in's settings as this program loaded them, before any test changed them.
const SettingsRecord InitialSettings = Settings;
const int SongSeconds = 120;

std::string Tag(int seconds) {
    char tag[16];
    snprintf(tag, sizeof tag, "[%02d:%02d]", seconds / 60 % 100, seconds % 60);
    return tag;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string all;
    all.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        all += piece;
    }
    return all;
}

// The same bytes on every run: a small linear congruential generator over all 256 values.
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

const std::string GoodLyric = "[00:02]Rain on the tin roof\r\n[00:05]Steam from the cup\r\n";

// Lyrics3 v2: "LYRICSBEGIN", fields of name, 5-digit length and data, the size in 6 digits and
// the mark. `size` and `lyrLength` are written as given, so they can lie.
std::string Field(const char* name, const std::string& data) {
    char length[8];
    snprintf(length, sizeof length, "%05u", static_cast<unsigned>(data.size() % 100000));
    return name + std::string(length) + data;
}

std::string TagWithFooter(const std::string& block, const std::string& sizeDigits) {
    return block + sizeDigits + "LYRICS200";
}

std::string SizeDigits(size_t size) {
    char digits[8];
    snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(size));
    return digits;
}

std::string Audio() {
    return std::string(4096, '\xFF');
}

std::string Id3v1() {
    return "TAG" + std::string(125, ' ');
}

// A file that reports `size` bytes while holding none: sparse on the disks the tests run on.
void WriteSparseFile(const std::string& path, LONG sizeHigh, LONG sizeLow) {
    WriteTestFile(path, "");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LONG high = sizeHigh;
    SetFilePointer(file, sizeLow, &high, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

// A sparse file of `size` bytes whose last bytes are `tail`: a song of a gigabyte with its tag.
void WriteSparseFileEndingIn(const std::string& path, LONG size, const std::string& tail) {
    WriteSparseFile(path, 0, size - static_cast<LONG>(tail.size()));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(tail.size(), written);
}

// Where one run keeps its files. The current song is Songs[Current]; Songs[Good] has a lyric
// that loads, for the recovery after the hostile one.
struct Scene {
    std::string Music;  // ends in a backslash
    std::string Lyrics; // LyricDir, ends in a backslash
    std::vector<HostSong> Songs;
    int Current = 0;
    int Good = 1;
    bool ReadPlaylistFile = false;  // the host answers null for the entry, so the file is read
    bool HostWritesPlaylist = true; // else the playlist file stays as the case wrote it
    int ParsedLength = 0;           // of the lyric text that loads, which bounds every entry
    std::vector<std::pair<std::string, std::string>> Keys; // plugin.ini keys written last
};

// What the plug-in must answer for the hostile song. Under a hostile plugin.ini the song may
// load or not (the search options and LyricDir are garbage too); only survival is asked.
enum class Outcome { Loads, NoLyric, TooManyLines, EitherWay };

struct HostileCase {
    const char* Name;
    std::function<void(Scene&)> Prepare;
    Outcome Expect;
    // For NoLyric: StatusText reads exactly this, with "<lyrics>" standing for LyricDir.
    const char* Status;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.Name;
}

// The hostile song, "Song.mp3" in the music folder, and its lyric file in the lyrics folder.
void HostileLyric(Scene& s, const std::string& bytes) {
    WriteTestFile(s.Lyrics + "Song.txt", bytes);
    s.ParsedLength = static_cast<int>(bytes.size());
}

void HostileTag(Scene& s, const std::string& tail) {
    WriteTestFile(s.Music + "Song.mp3", Audio() + tail);
}

std::vector<std::string> AllKeys() {
    return {"Screen_x",   "Screen_y",    "Screen_w",    "Screen_h",     "AlwaysOnTop",
            "Border",     "Transparent", "ScrollMode",  "Language",     "FontName",
            "FontSize",   "Bold",        "Italic",      "Alignment",    "LineSpace",
            "Background", "Active",      "Inactive",    "WithinMP3",    "SameDir",
            "LyricDir",   "MP3LastPath", "HideNoLyric", "AutoMinimize", "AutoFitToText",
            "CenterH",    "CenterV"};
}

void EveryKey(Scene& s, const std::string& value) {
    for (const std::string& key : AllKeys()) {
        s.Keys.push_back({key, value});
    }
}

const std::string NotFound = "Lyric file <lyrics>Song.lrc or .txt not found!";
const std::string NoTags = "Incompatible! No time tag in lyric file <lyrics>Song.txt";
const std::string Corrupted = "Error! Lyric file <lyrics>Song.txt corrupted!";

const HostileCase Cases[] = {
    {"BinaryGarbage", [](Scene& s) { HostileLyric(s, Garbage(64 * 1024)); }, Outcome::NoLyric,
     NoTags.c_str()},
    {"EmptyFile", [](Scene& s) { HostileLyric(s, ""); }, Outcome::NoLyric, NoTags.c_str()},
    {"SparseGigabyte", [](Scene& s) { WriteSparseFile(s.Lyrics + "Song.txt", 0, 1 << 30); },
     Outcome::NoLyric, Corrupted.c_str()},
    {"SizePlus16Overflows", [](Scene& s) { WriteSparseFile(s.Lyrics + "Song.txt", 0, -8); },
     Outcome::NoLyric, Corrupted.c_str()},
    {"SparseBeyondFourGigabytes", [](Scene& s) { WriteSparseFile(s.Lyrics + "Song.txt", 1, 100); },
     Outcome::NoLyric, Corrupted.c_str()},
    {"OnlyOpeningBrackets", [](Scene& s) { HostileLyric(s, std::string(64 * 1024, '[')); },
     Outcome::NoLyric, NoTags.c_str()},
    // One line of tags: the line keeps the entries of the tags it can hold waiting.
    {"TagsWithoutText", [](Scene& s) { HostileLyric(s, Repeat("[00:01]", 64 * 1024 / 7)); },
     Outcome::Loads, nullptr},
    {"TagOnlyLines", [](Scene& s) { HostileLyric(s, Repeat("[00:01]\r\n", 64 * 1024 / 9)); },
     Outcome::TooManyLines, nullptr},
    {"HundredTagsOnOneLine",
     [](Scene& s) {
         std::string line;
         for (int i = 1; i <= 100; ++i) {
             line += Tag(i);
         }
         HostileLyric(s, line + "Chorus\r\n\r\n" + Tag(200) + "End\r\n");
     },
     Outcome::Loads, nullptr},
    {"ThreeHundredThirtyTimedLines",
     [](Scene& s) {
         std::string text;
         for (int i = 1; i <= 330; ++i) {
             text += Tag(i) + "Line " + std::to_string(i) + "\r\n";
         }
         HostileLyric(s, text);
     },
     Outcome::TooManyLines, nullptr},
    // Gap entries fill the table just before the tag that stops the scan at the limit.
    {"StoppingTagBehindGapsAtTheLimit",
     [](Scene& s) {
         std::string text;
         for (int i = 1; i <= 317; ++i) {
             text += Tag(i) + "Line\r\n";
         }
         HostileLyric(s, text + "[99:99][99:99][99:99]Z\r\n\r\n[00:01]Q\r\n[00:02]R\r\n");
     },
     Outcome::TooManyLines, nullptr},
    {"LargestAndZeroTags",
     [](Scene& s) {
         HostileLyric(s, "[99:99]Late\r\n[00:00]Never\r\n[00:03]Early\r\n[99:59]Last\r\n");
     },
     Outcome::Loads, nullptr},
    {"CarriageReturnsOnly", [](Scene& s) { HostileLyric(s, "[00:01]A\r[00:02]B\r[00:03]C\r"); },
     Outcome::Loads, nullptr},
    {"LineFeedsOnly", [](Scene& s) { HostileLyric(s, "[00:01]A\n[00:02]B\n[00:03]C\n"); },
     Outcome::NoLyric, NoTags.c_str()},
    {"MixedLineEnds",
     [](Scene& s) { HostileLyric(s, "[00:01]A\r\n[00:02]B\n[00:03]C\r\r\n[00:04]D\n\r"); },
     Outcome::Loads, nullptr},
    {"TagSizeLargerThanTheFile",
     [](Scene& s) {
         HostileTag(s, TagWithFooter("LYRICSBEGIN" + Field("IND", "11") + Field("LYR", GoodLyric),
                                     "999999"));
     },
     Outcome::NoLyric, NotFound.c_str()},
    {"TagSizeZero",
     [](Scene& s) {
         HostileTag(s, TagWithFooter("LYRICSBEGIN" + Field("IND", "11") + Field("LYR", GoodLyric),
                                     "000000") +
                           Id3v1());
     },
     Outcome::NoLyric, NotFound.c_str()},
    {"TagSizeNotDigits",
     [](Scene& s) {
         HostileTag(s, TagWithFooter("LYRICSBEGIN" + Field("IND", "11") + Field("LYR", GoodLyric),
                                     "0x01A0"));
     },
     Outcome::NoLyric, NotFound.c_str()},
    {"FieldLengthBeyondASmallTag",
     [](Scene& s) {
         std::string block = "LYRICSBEGIN" + Field("IND", "11") + "LYR99999" + GoodLyric;
         HostileTag(s, TagWithFooter(block, SizeDigits(block.size())));
     },
     Outcome::NoLyric, NotFound.c_str()},
    {"SoundTagBehindTheAudio",
     [](Scene& s) {
         std::string block = "LYRICSBEGIN" + Field("IND", "11") + Field("LYR", GoodLyric);
         HostileTag(s, TagWithFooter(block, SizeDigits(block.size())) + Id3v1());
     },
     Outcome::Loads, nullptr},
    {"SparseGigabyteSongWithItsTag",
     [](Scene& s) {
         std::string block = "LYRICSBEGIN" + Field("IND", "11") + Field("LYR", GoodLyric);
         WriteSparseFileEndingIn(s.Music + "Song.mp3", 1 << 30,
                                 TagWithFooter(block, SizeDigits(block.size())));
     },
     Outcome::Loads, nullptr},
    // A valid tag whose INF field holds a lyric field's header and a lyric of one line.
    {"LyricHeaderInsideAnEarlierField",
     [](Scene& s) {
         std::string block = "LYRICSBEGIN" + Field("IND", "00") +
                             Field("INF", "see LYR00014[00:09]Fake\r\nX ") +
                             Field("LYR", GoodLyric);
         HostileTag(s, TagWithFooter(block, SizeDigits(block.size())) + Id3v1());
     },
     Outcome::Loads, nullptr},
    // The lyric field's length runs ten bytes on into the footer; the lyric ends without a CR.
    {"LyricLengthIntoTheFooter",
     [](Scene& s) {
         std::string lyric = GoodLyric.substr(0, GoodLyric.size() - 2);
         char length[8];
         snprintf(length, sizeof length, "%05u", static_cast<unsigned>(lyric.size() + 10));
         std::string block = "LYRICSBEGIN" + Field("IND", "11") + "LYR" + length + lyric;
         HostileTag(s, TagWithFooter(block, SizeDigits(block.size())) + Id3v1());
         s.ParsedLength = static_cast<int>(lyric.size());
     },
     Outcome::Loads, nullptr},
    {"PlaylistLineOf300Characters",
     [](Scene& s) {
         s.Songs[0].Path = s.Music + std::string(300 - s.Music.size() - 4, 'p') + ".mp3";
         s.ReadPlaylistFile = true;
     },
     Outcome::NoLyric, "Error! Song file name in playlist too long..."},
    {"SparsePlaylistBeyondFourGigabytes",
     [](Scene& s) {
         WriteSparseFile(HostPlaylistFilePath(), 1, 0);
         s.HostWritesPlaylist = false;
         s.ReadPlaylistFile = true;
     },
     Outcome::NoLyric, "Error reading playlist file!"},
    {"PlaylistOf10000EntriesIndexAtTheEnd",
     [](Scene& s) {
         std::vector<HostSong> many;
         for (int i = 0; i < 9999; ++i) {
             many.push_back({s.Music + "Filler " + std::to_string(i) + ".mp3", "Filler", 100});
         }
         many.push_back({s.Music + "Last.mp3", "Last of ten thousand", SongSeconds});
         WriteTestFile(s.Music + "Last.txt", GoodLyric);
         many.push_back(s.Songs[1]);
         s.Songs = many;
         s.Current = 9999;
         s.Good = 10000;
         s.ReadPlaylistFile = true;
     },
     Outcome::Loads, nullptr},
    {"SettingsOfGarbage", [](Scene& s) { EveryKey(s, "#!x\x01\x7f garbage ]["); },
     Outcome::EitherWay, nullptr},
    {"SettingsOfHugeNumbers", [](Scene& s) { EveryKey(s, "99999999999999999999"); },
     Outcome::EitherWay, nullptr},
    {"SettingsOfLargestNumbers", [](Scene& s) { EveryKey(s, "2147483647"); }, Outcome::EitherWay,
     nullptr},
    {"SettingsOfNegativeNumbers", [](Scene& s) { EveryKey(s, "-2147483648"); }, Outcome::EitherWay,
     nullptr},
    {"SettingsOfSmallNegatives", [](Scene& s) { EveryKey(s, "-7"); }, Outcome::EitherWay, nullptr},
    {"SettingsOf1000CharacterTexts", [](Scene& s) { EveryKey(s, std::string(1000, 'W')); },
     Outcome::EitherWay, nullptr},
};

// One case in a fresh host: the scene's files and plugin.ini, the plug-in started on the hostile
// song and played through it, then the good song.
class HostileRun : public testing::TestWithParam<HostileCase> {
protected:
    void TearDown() override {
        HostDestroy();
        if (!iniPath.empty()) {
            DeleteFileA(iniPath.c_str());
        }
        // The sparse files claim gigabytes; nothing of them should outlive the test.
        if (!scene.Lyrics.empty()) {
            DeleteFileA((scene.Lyrics + "Song.txt").c_str());
            DeleteFileA((scene.Music + "Song.mp3").c_str());
        }
        if (!scene.HostWritesPlaylist) {
            DeleteFileA(playlistPath.c_str());
        }
    }

    // Builds the scene in a fresh host, starts the plug-in and plays the hostile song.
    void Start(bool realDll) {
        std::string hostFolder = realDll ? NewTestRoot() : HostFolderForLinkedPlugin();
        ASSERT_TRUE(HostCreate(hostFolder));
        std::string pluginFolder;
        if (realDll) {
            pluginFolder = hostFolder + "Plugins\\";
        } else {
            char program[MAX_PATH] = {};
            GetModuleFileNameA(nullptr, program, MAX_PATH);
            pluginFolder = program;
            pluginFolder.erase(pluginFolder.rfind('\\') + 1);
        }
        iniPath = pluginFolder + "plugin.ini";
        DeleteFileA(iniPath.c_str());

        std::string files = NewTestRoot();
        scene = Scene();
        scene.Music = files + "Music\\";
        scene.Lyrics = files + "Lyrics\\";
        WriteTestFile(scene.Music + "Good.txt", GoodLyric);
        scene.ParsedLength = static_cast<int>(GoodLyric.size());
        scene.Songs = {{scene.Music + "Song.mp3", "Hostile song", SongSeconds},
                       {scene.Music + "Good.mp3", "Good song", SongSeconds}};
        GetParam().Prepare(scene);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }

        CreateDirectoryA(pluginFolder.c_str(), nullptr);
        WriteKey("LyricDir", scene.Lyrics);
        WriteKey("HideNoLyric", "1");
        for (const auto& key : scene.Keys) {
            WriteKey(key.first.c_str(), key.second);
        }
        playlistPath = HostPlaylistFilePath();
        HostSetPlaylist(scene.Songs, scene.Current);
        HostSetEntryFileNull(scene.ReadPlaylistFile);
        HostSetWritePlaylistFile(scene.HostWritesPlaylist);
        if (realDll) {
            ASSERT_NE(nullptr, HostLoadPlugin(SORIVEL_DLL_PATH));
        } else {
            Settings = InitialSettings;
            DisplayState = DisplayStateRecord{};
            LastTitle[0] = '\0';
            ASSERT_NE(nullptr, HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr)));
        }
        ASSERT_EQ(0, HostStartVis());
        PlayThrough();
    }

    // Ticks over the whole song and a little past its end; every tick must answer 0.
    static void PlayThrough() {
        for (int ms = 0; ms <= (SongSeconds + 5) * 1000; ms += 1500) {
            HostSetPosition(ms);
            ASSERT_EQ(0, HostTick(1)) << "at " << ms << " ms";
        }
        HostSyncVis();
    }

    void Recover() {
        HostSetCurrent(scene.Good);
        HostSetEntryFileNull(false);
        HostSetWritePlaylistFile(true);
        PlayThrough();
    }

    void WriteKey(const char* key, const std::string& value) {
        WritePrivateProfileStringA(Section, key, value.c_str(), iniPath.c_str());
    }

    std::string Expected(const char* status) const {
        std::string text = status;
        size_t at = text.find("<lyrics>");
        if (at != std::string::npos) {
            text.replace(at, 8, scene.Lyrics);
        }
        return text;
    }

    Scene scene;
    std::string iniPath;
    std::string playlistPath;
};

bool WindowHidden() {
    HWND window = FindWindowA("Wuno_VisLyric", nullptr);
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return window != nullptr && (r.right <= r.left || r.bottom <= r.top);
}

bool IsSettingsCase(const HostileCase& c) {
    return c.Expect == Outcome::EitherWay;
}

TEST_P(HostileRun, TheRealDllKeepsRunningAndRecovers) {
    const HostileCase& c = GetParam();
    Start(true);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(nullptr, FindWindowA("Wuno_VisLyric", nullptr));
    if (!IsSettingsCase(c)) {
        // HideNoLyric is on: the window shows exactly when the song has a lyric.
        EXPECT_EQ(c.Expect == Outcome::NoLyric, WindowHidden());
    }
    Recover();
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(IsWindow(HostWindow()));
    EXPECT_TRUE(HostVisRunning());
    if (!IsSettingsCase(c)) {
        EXPECT_FALSE(WindowHidden());
    }
    HostStopVis();
    // Quit saved the settings: the texts as cut to their buffers, not as the file held them.
    char text[2048] = {};
    GetPrivateProfileStringA(Section, "FontName", "", text, sizeof text, iniPath.c_str());
    EXPECT_LE(lstrlenA(text), 255);
    GetPrivateProfileStringA(Section, "LyricDir", "", text, sizeof text, iniPath.c_str());
    EXPECT_LE(lstrlenA(text), 259);
}

TEST_P(HostileRun, TheLinkedPluginSaysWhyAndRecovers) {
    const HostileCase& c = GetParam();
    Start(false);
    if (HasFatalFailure()) {
        return;
    }
    switch (c.Expect) {
    case Outcome::NoLyric:
        EXPECT_EQ(1, DisplayState.NoLyrics);
        EXPECT_EQ(Expected(c.Status), StatusText);
        break;
    case Outcome::Loads:
        EXPECT_EQ(0, DisplayState.NoLyrics);
        EXPECT_STREQ("", StatusText);
        EXPECT_LE(LyricTimeline.Count, MaxLyricEntries);
        if (const char* fault = TimelineFault(scene.ParsedLength)) {
            ADD_FAILURE() << fault;
        }
        break;
    case Outcome::TooManyLines:
        EXPECT_EQ(0, DisplayState.NoLyrics);
        EXPECT_STREQ("", StatusText);
        EXPECT_GT(LyricTimeline.Count, MaxLyricEntries);
        break;
    case Outcome::EitherWay:
        // Texts are cut to their buffers; the lookup either loads or says why not.
        EXPECT_LT(lstrlenA(Settings.FontName), static_cast<int>(sizeof Settings.FontName));
        EXPECT_LT(lstrlenA(Settings.LyricDir), static_cast<int>(sizeof Settings.LyricDir));
        EXPECT_NE(DisplayState.NoLyrics != 0, StatusText[0] == '\0');
        break;
    }
    Recover();
    if (HasFatalFailure()) {
        return;
    }
    if (!IsSettingsCase(c)) {
        EXPECT_EQ(0, DisplayState.NoLyrics);
        EXPECT_STREQ("", StatusText);
        EXPECT_EQ(2, LyricTimeline.Count);
    }
    HostStopVis();
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, HostileRun, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.Name);
                         });
} // namespace
