// The plug-in inside a host that behaves as the player does: titles with the playlist number and
// the state suffixes, a scrolling taskbar title, renders only while playing, the exit that stops
// the visualisation while a lookup runs, WM_QUIT on the vis thread, configure while rendering and
// with the module unloaded, and the player's edge answers.
#include "tests/lifecycle/lifecycle_fixture.h"
#include <cstdio>
#include <functional>
#include <string>
#include "display/frame.h"
#include "host/files.h"
#include "lyrics/timeline.h"
#include "plugin/lifecycle.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/support/test_files.h"

namespace {
const COLORREF Magenta = RGB(255, 0, 255);

int MagentaLeft(HWND window) {
    return CountPixels(window, ClientArea(window), Magenta);
}

// Frames the linked plug-in draws, counted through its frame pointer.
int FramesDrawn;
FrameDrawer ProductFrame;
void CountingFrame(HDC target) {
    ++FramesDrawn;
    ProductFrame(target);
}

std::string Digits(size_t value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, static_cast<unsigned>(value));
    return text;
}

// Audio bytes and a Lyrics3 v2 tag holding `lyric`.
std::string SongWithTag(const std::string& lyric) {
    std::string block = "LYRICSBEGIN" + std::string("IND") + Digits(2, 5) + "10" + "LYR" +
                        Digits(lyric.size(), 5) + lyric;
    return std::string(4096, '\xFF') + block + Digits(block.size(), 6) + "LYRICS200";
}

void WriteWideFile(const std::string& folder, const std::wstring& name, const std::string& bytes) {
    MakeFolders(folder);
    std::wstring path = std::wstring(folder.begin(), folder.end()) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The preferences dialog that configure opened on this thread, or null.
BOOL CALLBACK NoteDialog(HWND window, LPARAM found) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}
HWND DialogOfThisThread() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), NoteDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// Closes the preferences dialog that configure opened on this thread; records that it was open.
bool DialogWasOpen;
void CloseTheDialog() {
    HWND dialog = DialogOfThisThread();
    if (dialog != nullptr) {
        DialogWasOpen = true;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}
} // namespace

TEST_F(PluginRun, TicksComeOnlyWhilePlayingAndTheStopsRenderDrawsNothing) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    char title[260] = "";
    GetWindowTextA(HostWindow(), title, sizeof title);
    EXPECT_EQ(WindowTitle(0), std::string(title));

    HostPause();
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(5));
    EXPECT_EQ(0, CountAsked(HostQuery::Title)) << "no render while paused";

    HostPlay();
    HostSetPosition(5001);
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(0, CountAsked(HostQuery::PlaylistPosition)) << "resuming is the same song";
    EXPECT_EQ(1, CountAsked(HostQuery::Position));

    Smear(window, Magenta);
    const int area = MagentaLeft(window);
    HostStop();
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(5));
    EXPECT_EQ(1, CountAsked(HostQuery::Title)) << "one render after the stop";
    EXPECT_EQ(0, CountAsked(HostQuery::PlaylistPosition)) << "the stopped title is the same song";
    EXPECT_EQ(area, MagentaLeft(window)) << "position -1 draws nothing";

    // A reload asked for while paused runs when playback goes on.
    HostPlay();
    ASSERT_EQ(0, HostTick(1));
    HostPause();
    PostMessageA(window, WM_COMMAND, IDM_REFRESH, 0);
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(3));
    EXPECT_EQ(0, CountAsked(HostQuery::PlaylistPosition));
    HostPlay();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(1, CountAsked(HostQuery::PlaylistPosition));
}

TEST(ScrolledTitle, IsTheSameSongOnlyWhenBothTextsHoldTheSameCaption) {
    struct Case {
        const char* Previous;
        const char* Title;
        bool Same;
    };
    const Case cases[] = {
        // The player's scroll: the title, then a character further on each 200 ms, the join
        // reached, and starting over.
        {"1. A - B - Winamp", "1. A - B - Winamp *** 1. A - B - Winamp", true},
        {"1. A - B - Winamp *** 1. A - B - Winamp", ". A - B - Winamp *** 1. A - B - Winamp", true},
        {"p *** 1. A - B - Winamp", " *** 1. A - B - Winamp *** ", true},
        {"** 1. A - B - Winamp *** ", "1. A - B - Winamp *** 1. A - B - Winamp", true},
        {"- Winamp *** 1. A - B - Winamp", "A - B - Winamp *** 1. A - B - Winamp", true},
        // Pause and stop marks come and go, scrolling or not.
        {"1. A - B - Winamp", "1. A - B - Winamp [Paused]", true},
        {"1. A - B - Winamp [Stopped]", "1. A - B - Winamp", true},
        {"p [Paused] *** 1. A - B - Winamp [Paused]", "1. A - B - Winamp", true},
        // New songs.
        {"1. A - B - Winamp", "2. A - C - Winamp", false},
        {"1. A - B - Winamp", "1. A - Bc - Winamp", false},
        {"Artist - Song - Winamp", "Artist - Song (Live) - Winamp", false},
        // Untagged rips of one name in two folders, under shuffle: the same end, another song.
        {"11. Track01 - Winamp", "1. Track01 - Winamp", false},
        {"1. Track01 - Winamp", "11. Track01 - Winamp", false},
        {"21. Artist - Intro", "1. Artist - Intro", false},
        {"1. Artist - Intro *** 21. Artist - Intro", "1. Artist - Intro", false},
        {"21. Artist - Intro", "1. Artist - Intro *** 1. Artist - Intro", false},
        // A host that shows bare titles: a longer title of the same start is another song.
        {"Song", "Song 2", false},
        {"Song 2", "Song", false},
        {"Intro", "Intro (Reprise)", false},
        {"1. A - B - Winamp *** 1. A - B - Winamp", "2. C - D - Winamp", false},
        // A forgotten title always looks up; an empty title is no song.
        {"", "1. A - B - Winamp", false},
        {"1. A - B - Winamp", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Same, IsScrolledTitle(c.Previous, c.Title))
            << "'" << c.Previous << "' -> '" << c.Title << "'";
    }
}

namespace {
// Every text the host's scrolling title shows for `caption` over one whole cycle, cut as the
// plug-in's title query cuts it (254 characters).
std::vector<std::string> ScrollCycle(const std::string& caption) {
    HostSetScrollingTitle(false);
    HostSetTitle(caption);
    HostSetScrollingTitle(true);
    std::vector<std::string> texts = {HostTitle()};
    for (;;) {
        HostScrollTitle();
        std::string text = HostTitle();
        if (texts.size() > 1 && text == texts[1]) {
            break; // back at the first scrolled text: the cycle is whole
        }
        texts.push_back(text);
    }
    for (std::string& text : texts) {
        text = text.substr(0, 254);
    }
    return texts;
}
} // namespace

TEST_F(PluginRun, EveryPhaseOfTheScrollIsTheSameSongAndNoPhaseOfAnotherIs) {
    ASSERT_NE(nullptr, Load(false));
    // Pairs of other songs that end or start alike; the long ones are cut by the title query
    // in most phases of their scroll.
    const std::string longName(150, 'x');
    const std::string pairs[][2] = {
        {"11. Track01 - Winamp", "1. Track01 - Winamp"},
        {"21. Artist - Intro - Winamp", "1. Artist - Intro - Winamp"},
        {"3. Song - Winamp", "3. Song 2 - Winamp"},
        {"1. " + longName + " - Winamp", "2. " + longName + " - Winamp"},
        {"1. " + longName + "a - Winamp", "1. " + longName + " - Winamp"},
    };
    for (const auto& pair : pairs) {
        std::vector<std::string> first = ScrollCycle(pair[0]);
        std::vector<std::string> second = ScrollCycle(pair[1]);
        ASSERT_GT(first.size(), pair[0].size()) << pair[0];
        int wrong = 0;
        for (const std::string& a : first) {
            for (const std::string& b : first) {
                if (!IsScrolledTitle(a.c_str(), b.c_str()) && wrong++ < 3) {
                    ADD_FAILURE() << "same song: '" << a << "' -> '" << b << "'";
                }
            }
            for (const std::string& b : second) {
                if (IsScrolledTitle(a.c_str(), b.c_str()) && wrong++ < 3) {
                    ADD_FAILURE() << "other songs: '" << a << "' -> '" << b << "'";
                }
                if (IsScrolledTitle(b.c_str(), a.c_str()) && wrong++ < 3) {
                    ADD_FAILURE() << "other songs: '" << b << "' -> '" << a << "'";
                }
            }
        }
        EXPECT_EQ(0, wrong) << pair[0] << " / " << pair[1];
    }
}

namespace {
// A lookup that lasts `Steps` of the title's 200 ms scroll: the host scrolls meanwhile.
struct SlowLookup {
    int Steps;
};
void ScrollDuringLookup(void* argument) {
    for (int step = 0; step < static_cast<SlowLookup*>(argument)->Steps; ++step) {
        HostScrollTitle();
    }
}
} // namespace

TEST_F(PluginRun, AScrollingTitleCostsOneLookupPerSongWhateverTheGapsAndLookupTimes) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HostSetScrollingTitle(true);
    // Gaps between ticks of 0 to 30 s (the player renders nothing while its loop is in a menu
    // or a window drag), each played through a whole scroll cycle so every phase meets it.
    const int gaps[] = {0, 1, 2, 3, 5, 7, 11, 13, 25, 60, 150};
    // Lookups of 0 to 10 s.
    const int lookupSteps[] = {0, 10, 50};
    int song = 0;
    for (int lookup : lookupSteps) {
        SlowLookup slow = {lookup};
        HostBeforeAnswer(HostQuery::EntryFile, ScrollDuringLookup, &slow);
        song = song == 0 ? 2 : 0;
        HostClearQueryLog();
        HostSetCurrent(song);
        const int cycle = static_cast<int>(WindowTitle(song).size()) + 3;
        for (int gap : gaps) {
            for (int tick = 0; tick < cycle; ++tick) {
                for (int step = 0; step < gap; ++step) {
                    HostScrollTitle();
                }
                HostSetPosition(5001);
                ASSERT_EQ(0, HostTick(1));
            }
        }
        EXPECT_EQ(1, CountAsked(HostQuery::PlaylistPosition))
            << "song " << song << ", lookups of " << lookup << " scroll steps";
    }
    HostBeforeAnswer(HostQuery::EntryFile, nullptr, nullptr);
    EXPECT_GT(CountAsked(HostQuery::Position), 0) << "the lyric kept drawing";
}

TEST_F(PluginRun, ASongOfTheSameNameElsewhereInThePlaylistIsLookedUp) {
    ASSERT_NE(nullptr, Load(true));
    struct Case {
        int From;     // playlist index of the first song of the name
        int Scrolled; // scroll steps shown when the other song starts
        const char* Name;
    };
    const Case cases[] = {{10, 0, "Track01"}, {20, 0, "Artist - Intro"}, {20, 1, "Artist - Intro"}};
    for (const Case& c : cases) {
        // Songs 0 and From share the name; only song 0 has a lyric beside it.
        std::vector<HostSong> list;
        const std::string music = NewTestRoot() + "Music\\";
        for (int i = 0; i <= c.From; ++i) {
            list.push_back({music + "Album" + std::to_string(i) + "\\Track.mp3",
                            i == 0 || i == c.From ? c.Name : "Filler " + std::to_string(i),
                            SongSeconds});
        }
        WriteLyricFile(music + "Album0\\Track.txt", FirstLyric);
        HostSetPlaylist(list, c.From);
        if (!HostVisRunning()) {
            ASSERT_EQ(0, HostStartVis());
        }
        HostSetScrollingTitle(c.Scrolled > 0);
        HostSetPosition(5001);
        ASSERT_EQ(0, HostTick(1));
        for (int step = 0; step < c.Scrolled; ++step) {
            HostScrollTitle();
        }
        ASSERT_EQ(0, HostTick(1));
        HostClearQueryLog();
        HostSetCurrent(0);
        HostSetPosition(5001);
        ASSERT_EQ(0, HostTick(1));
        EXPECT_EQ(1, CountAsked(HostQuery::PlaylistPosition))
            << c.From + 1 << ". " << c.Name << " -> 1. " << c.Name;
        EXPECT_TRUE(Asked(HostQuery::Position)) << "song 1's lyric drawn";
    }
}

TEST_F(PluginRun, AnExitDuringALookupGetsNoFurtherQueryAndQuitCompletes) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HWND host = HostWindow();
    // The host stops pumping at once, as after its 2 s; the entry-file answer is the lookup's
    // last query, and the host window gets WM_CLOSE just before it.
    HostSetStopLimits(0, 10000);
    HostCloseAtQuery(HostQuery::EntryFile);
    HostSetCurrent(2); // a song with a lyric: the tick would go on to ask for the position
    HostClearQueryLog();
    EXPECT_EQ(1, HostTick(1));
    EXPECT_FALSE(HostLastStopTimedOut()) << "the vis thread waited on a host that no longer pumps";
    std::vector<HostLogEntry> log = HostQueryLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(HostQuery::EntryFile, log.back().Query) << "nothing sent after the close";
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_EQ(nullptr, FindLyricWindow());
    EXPECT_FALSE(IsWindow(host));
}

TEST_F(PluginRun, WmQuitOnTheVisThreadEndsTheRunWithAQuit) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    ASSERT_TRUE(PostThreadMessageA(HostVisThreadId(), WM_QUIT, 0, 0));
    EXPECT_EQ(1, HostTick(1));
    EXPECT_EQ(nullptr, FindLyricWindow());
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_FALSE(HostPluginLoaded());
}

TEST_F(PluginRun, ConfigureRunsWhileTheVisRendersAndLeavesAStoppedModuleUnloaded) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    DialogWasOpen = false;
    HostClearQueryLog();
    HostConfigure(
        [](void*) {
            for (int step = 1; step <= 3; ++step) {
                HostSetPosition(5001 + 700 * step);
                HostTick(1);
            }
            CloseTheDialog();
        },
        nullptr);
    EXPECT_TRUE(DialogWasOpen);
    // Each tick asks for the position (a paint of the lyric window may ask too).
    EXPECT_GE(CountAsked(HostQuery::Position), 3) << "the vis rendered while the dialog was open";
    EXPECT_TRUE(HostPluginLoaded());
    EXPECT_EQ(0, HostTick(1));

    EXPECT_TRUE(HostStopVis());
    ASSERT_FALSE(HostPluginLoaded());
    DialogWasOpen = false;
    HostConfigure([](void*) { CloseTheDialog(); }, nullptr);
    EXPECT_TRUE(DialogWasOpen);
    EXPECT_FALSE(HostPluginLoaded()) << "loaded for the call alone";
}

namespace {
BOOL CALLBACK NotePageWithSameDir(HWND child, LPARAM found) {
    if (GetDlgItem(child, IDC_SAME_DIR) != nullptr) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

// Ticks "Search in current MP3 path" on and presses Apply, as a user does; how long the
// Apply kept the host's main thread.
struct ApplyRun {
    bool Done;
    DWORD Took;
};
void TickSameDirAndApply(void* argument) {
    ApplyRun* run = static_cast<ApplyRun*>(argument);
    HostBeforeAnswer(HostQuery::EntryFile, nullptr, nullptr); // once
    HWND dialog = DialogOfThisThread();
    HWND page = nullptr;
    if (dialog != nullptr) {
        EnumChildWindows(dialog, NotePageWithSameDir, reinterpret_cast<LPARAM>(&page));
    }
    if (page == nullptr) {
        return;
    }
    SendDlgItemMessageA(page, IDC_SAME_DIR, BM_CLICK, 0, 0);
    DWORD start = GetTickCount();
    SendDlgItemMessageA(dialog, IDC_APPLY, BM_CLICK, 0, 0);
    run->Took = GetTickCount() - start;
    run->Done = true;
}
} // namespace

TEST_F(PluginRun, AChangeAppliedDuringALookupIsNeitherLostNorWaitedFor) {
    // Lyrics beside the songs are not searched at first: the third song's .lrc is not found
    // until the user ticks the box.
    ASSERT_NE(nullptr, Load(true));
    WriteSetting("SameDir", "0");
    ASSERT_EQ(0, HostStartVis());
    static ApplyRun run;
    run = {false, 0};
    HostConfigure(
        [](void*) {
            // The Apply comes while the lookup of the new song waits for the host's answer.
            HostBeforeAnswer(HostQuery::EntryFile, TickSameDirAndApply, &run);
            HostSetCurrent(2);
            HostSetPosition(5001);
            HostClearQueryLog();
            HostTick(1);
            HostTick(1);
            CloseTheDialog();
        },
        nullptr);
    ASSERT_TRUE(run.Done) << "the dialog was not found during the lookup";
    EXPECT_LT(run.Took, 1000u) << "the Apply waited for the lookup";
    EXPECT_EQ(2, CountAsked(HostQuery::PlaylistPosition)) << "the lookup ran again";
    EXPECT_TRUE(Asked(HostQuery::Position)) << "the lyric beside the song was found and drawn";
}

namespace {
// Configure opened, changed and closed while the first lookup of a run that starts paused waits
// for the host: no tick will come for a long time, and the lookup must not hold the dialog up.
struct ConfigureRun {
    ApplyRun Apply;
    DWORD Took;
};
void ConfigureDuringLookup(void* argument) {
    ConfigureRun* run = static_cast<ConfigureRun*>(argument);
    HostBeforeAnswer(HostQuery::EntryFile, nullptr, nullptr); // once
    DWORD start = GetTickCount();
    HostConfigure(
        [](void* apply) {
            TickSameDirAndApply(apply);
            CloseTheDialog();
        },
        &run->Apply);
    run->Took = GetTickCount() - start;
}
} // namespace

TEST_F(PluginRun, ConfigureDuringTheFirstLookupOfAPausedStartWaitsForNothingAndReloadsOnResume) {
    ASSERT_NE(nullptr, Load(true));
    WriteSetting("SameDir", "0");
    HostSetCurrent(2);
    HostPause();
    static ConfigureRun run;
    run = {};
    HostBeforeAnswer(HostQuery::EntryFile, ConfigureDuringLookup, &run);
    ASSERT_EQ(0, HostStartVis());
    ASSERT_TRUE(run.Apply.Done) << "configure did not open during the first lookup";
    EXPECT_LT(run.Apply.Took, 1000u) << "the Apply waited for the lookup";
    EXPECT_LT(run.Took, 3000u) << "opening or closing configure waited for the lookup";
    HostClearQueryLog();
    HostPlay();
    HostSetPosition(5001);
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(1, CountAsked(HostQuery::PlaylistPosition)) << "the reload, on resume";
    EXPECT_TRUE(Asked(HostQuery::Position)) << "the lyric beside the song was found and drawn";
}

// The player's edge answers, met by the linked plug-in so that its status text can be read; each
// case plays a while and then stops, when the position is answered as -1.
struct EdgeCase {
    const char* Name;
    std::function<void()> Arrange; // after the playlist is set, before the plug-in starts
    const char* Status;            // "" when the lyric loads; "*" for any non-empty reason
    bool Draws;
};

class EdgeAnswers : public PluginRun, public ::testing::WithParamInterface<EdgeCase> {};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.Name;
}

const EdgeCase EdgeCases[] = {
    {"Version5092", [] { HostSetVersion(0x5092); }, "", true},
    {"Version2095", [] { HostSetVersion(0x2095); }, "", true},
    {"EmptyPlaylist", [] { HostSetPlaylist({}); }, "Error! Invalid song name in playlist...",
     false},
    {"StreamOfUnknownLength",
     [] {
         HostSetPlaylist({{"http://radio.example/live.mp3", "Radio", -1}});
     },
     "*", false},
    {"NameWithQuestionMarks",
     [] {
         // No such file, so no short name: the player hands over '?' for what is lost.
         HostSetPlaylist({{"C:\\Music\\\xE6\x97\xA5\xE6\x9C\xAC.mp3", "Sun", 60}});
     },
     "*", false},
    {"ThousandCharacterName",
     [] {
         HostSetPlaylist({{"C:\\" + std::string(1000 - 7, 'n') + ".mp3", "Long", 60}});
     },
     "Error! Song file name in playlist too long...", false},
};

TEST_P(EdgeAnswers, EndInTheRightStatusAndDrawOnlyALyric) {
    const EdgeCase& c = GetParam();
    ASSERT_NE(nullptr, Load(false));
    c.Arrange();
    ASSERT_EQ(0, HostStartVis());
    HostSyncVis(); // the first paint shows the status text; the ticks' frames are counted
    ProductFrame = DrawFrame;
    DrawFrame = CountingFrame;
    FramesDrawn = 0;
    for (int ms = 2500; ms < 14000; ms += 1500) {
        HostSetPosition(ms);
        ASSERT_EQ(0, HostTick(1)) << ms;
    }
    const int playing = FramesDrawn;
    // Stopped, the player renders once more and answers the position as -1: nothing to draw.
    HostStop();
    ASSERT_EQ(0, HostTick(3));
    DrawFrame = ProductFrame;
    EXPECT_EQ(playing, FramesDrawn) << "a frame for position -1";
    if (std::string(c.Status) == "*") {
        EXPECT_NE('\0', StatusText[0]);
        EXPECT_EQ(1, DisplayState.NoLyrics) << StatusText;
    } else {
        EXPECT_STREQ(c.Status, StatusText);
        EXPECT_EQ(c.Status[0] != '\0', DisplayState.NoLyrics != 0);
    }
    EXPECT_EQ(c.Draws, playing > 0) << playing << " frames drawn by ticks; " << StatusText;
    EXPECT_TRUE(HostStopVis());
}

INSTANTIATE_TEST_SUITE_P(Player, EdgeAnswers, ::testing::ValuesIn(EdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.Name);
                         });

// A song name the ANSI code page cannot hold reaches the plug-in as its 8.3 short name: that
// opens the song, so its own tag is found, but no lyric file named after the song is.
TEST_F(PluginRun, AUnicodeSongNameFindsItsOwnTagButNoFileNamedAfterIt) {
    ASSERT_NE(nullptr, Load(false));
    const std::string music = NewTestRoot() + "Music\\";
    const std::string lyrics = NewTestRoot() + "Lyrics\\";
    const std::string lyric = "[00:02]Tide in\r\n[00:05]Tide out\r\n";
    WriteWideFile(music, L"\u65e5\u672c.mp3", SongWithTag(lyric));
    WriteWideFile(music, L"\u672c\u65e5.mp3", std::string(4096, '\xFF'));
    WriteWideFile(music, L"\u672c\u65e5.txt", lyric);
    WriteWideFile(lyrics, L"\u672c\u65e5.txt", lyric);
    WriteSetting("LyricDir", lyrics.c_str());
    WriteSetting("MP3LastPath", "0");
    HostSetPlaylist({{music + "\xE6\x97\xA5\xE6\x9C\xAC.mp3", "Sun", 60},
                     {music + "\xE6\x9C\xAC\xE6\x97\xA5.mp3", "Book", 60}});
    const std::string shortName = HostEntryFileAnswer(1);
    ASSERT_EQ(std::string::npos, shortName.find('?')) << "no short names here: " << shortName;

    ASSERT_EQ(0, HostStartVis());
    EXPECT_EQ(0, DisplayState.NoLyrics) << StatusText;
    EXPECT_EQ(2, LyricTimeline.Count);

    HostSetCurrent(1);
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(1, DisplayState.NoLyrics);
    std::string stem = shortName.substr(shortName.rfind('\\') + 1);
    stem.erase(stem.rfind('.') + 1);
    EXPECT_EQ("Lyric file " + lyrics + stem + "lrc or .txt not found!", std::string(StatusText))
        << "the message names the file looked for";
    EXPECT_TRUE(HostStopVis());
}
