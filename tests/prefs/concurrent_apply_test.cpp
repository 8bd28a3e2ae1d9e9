// The preferences dialog changes Settings on its own thread while the plug-in runs on the vis
// thread. Here the plug-in linked into this program runs in the stand-in host and ticks
// through song changes while the real dialog applies over and over: every lookup must find the
// lyric of one whole set of settings, never a mix of two, and the reload an apply asks for must
// run however the apply and a tick overlap.
#include <string>
#include <vector>
#include "display/drawing.h"
#include "host/host.h"
#include "lyrics/timeline.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/prefs/fixture.h"
#include "tests/support/test_files.h"

namespace {

// One whole state of the Lyrics Path page. Each set finds its own lyric files; a lookup that
// took the folder of one set and the last-path count of the other finds the "TORN" ones.
struct PathSet {
    std::string Dir;
    int LastPath;
    const char* Name; // the first word of the lyrics this set finds
};

const char* const SongNames[2] = {"Alpha", "Beta"};

std::string Lyric(const std::string& firstLine) {
    return "[00:01]" + firstLine + "\r\n[00:03]and on\r\n";
}

// The first line of the lyric that the last lookup loaded, empty when it loaded none.
std::string FirstLine() {
    if (DisplayState.NoLyrics) {
        return "";
    }
    if (LyricTimeline.Text == nullptr || LyricTimeline.Count < 1) {
        return "";
    }
    const LyricEntry& entry = LyricTimeline.Entries[0];
    return std::string(LyricTimeline.Text + entry.TextOffset, entry.TextLength);
}

class RunningPluginTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        std::string root = NewTestRoot();
        sets[0] = {root + "Zero\\", 0, "Zero"};
        sets[1] = {root + "One\\", 1, "One"};
        std::vector<HostSong> songs;
        for (const char* song : SongNames) {
            std::string file = std::string(song) + ".txt";
            WriteTestFile(sets[0].Dir + file, Lyric(std::string("Zero ") + song));
            WriteTestFile(sets[0].Dir + "Music\\" + file, Lyric("TORN"));
            WriteTestFile(sets[1].Dir + "Music\\" + file, Lyric(std::string("One ") + song));
            WriteTestFile(sets[1].Dir + file, Lyric("TORN"));
            songs.push_back({root + "Music\\" + song + ".mp3", std::string("1. ") + song, 60});
        }
        std::string settingsPath = TestSettingsPath();
        WritePrivateProfileStringA("Sorivel", "WithinMP3", "0", settingsPath.c_str());
        WritePrivateProfileStringA("Sorivel", "SameDir", "0", settingsPath.c_str());
        WritePrivateProfileStringA("Sorivel", "LyricDir", sets[0].Dir.c_str(),
                                   settingsPath.c_str());
        WritePrivateProfileStringA("Sorivel", "MP3LastPath", "0", settingsPath.c_str());
        ASSERT_TRUE(HostCreate(HostFolderForLinkedPlugin()));
        ASSERT_NE(nullptr, HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr)));
        HostSetPlaylist(songs, 0);
        ASSERT_EQ(0, HostStartVis());
        ASSERT_EQ("Zero Alpha", FirstLine());
    }
    void TearDown() override {
        if (run.Thread != nullptr && run.Dialog != nullptr) {
            CloseWhileTicking(&run);
        }
        HostDestroy();
        PreferencesTest::TearDown();
    }

    // Opens the dialog from configure while the plug-in goes on ticking, as a player's vis
    // thread does: configure's partial load waits for the vis thread's next safe point.
    void OpenWhileTicking() {
        run = {};
        run.By = OpenedBy::Configure;
        ASSERT_TRUE(StartOpener(&run, "Sorivel - Preferences", [] { HostTick(1); }));
    }

    void TypeSet(const PathSet& set) {
        HWND page = Page(IDC_LYRIC_DIR);
        TypeInto(page, IDC_LYRIC_DIR, set.Dir.c_str());
        TypeInto(page, IDC_LAST_PATH, std::to_string(set.LastPath).c_str());
    }

    PathSet sets[2];
};

struct Clicker {
    HWND Dialog;
    HWND PathPage;
    HWND GeneralPage;
    const PathSet* Sets;
    int Applies;
    volatile LONG Done;
};

// The user's side: the two sets in turn, with a new font size each time, applied one by one.
DWORD WINAPI ApplyOverAndOver(void* argument) {
    Clicker* clicker = static_cast<Clicker*>(argument);
    for (int i = 0; i < clicker->Applies; ++i) {
        const PathSet& set = clicker->Sets[i % 2];
        TypeInto(clicker->PathPage, IDC_LYRIC_DIR, set.Dir.c_str());
        TypeInto(clicker->PathPage, IDC_LAST_PATH, std::to_string(set.LastPath).c_str());
        TypeInto(clicker->GeneralPage, IDC_FONT_SIZE, std::to_string(10 + i % 20).c_str());
        Click(clicker->Dialog, IDC_APPLY);
    }
    InterlockedExchange(&clicker->Done, 1);
    return 0;
}

TEST_F(RunningPluginTest, LookupsAndFramesSeeEachApplyWholeWhileTicksAndSongChangesRun) {
    OpenWhileTicking();
    Clicker clicker = {run.Dialog, Page(IDC_LYRIC_DIR), Page(IDC_LANGUAGE), sets, 40, 0};
    HANDLE thread = CreateThread(nullptr, 0, ApplyOverAndOver, &clicker, 0, nullptr);
    int ticks = 0;
    int mixed = 0;
    int position = 0;
    while (!clicker.Done && ticks < 20000) {
        if (++ticks % 30 == 0) {
            HostSetCurrent(1 - HostCurrent()); // a song change: the next tick looks up again
            position = 0;
        }
        position += 25;
        HostSetPosition(position); // moves the column, so ticks draw frames
        HostTick(1);
        std::string line = FirstLine();
        std::string song = SongNames[HostCurrent()];
        if (line != std::string("Zero ") + song && line != std::string("One ") + song) {
            ++mixed;
            ADD_FAILURE() << "tick " << ticks << " found \"" << line << "\" for " << song;
        }
        if (mixed > 3) {
            break;
        }
    }
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    EXPECT_EQ(1, clicker.Done);
    EXPECT_EQ(0, mixed);

    // The last apply chose the second set: its reload runs at the next tick.
    HostTick(1);
    EXPECT_EQ(std::string("One ") + SongNames[HostCurrent()], FirstLine());
    EXPECT_EQ(MeasureLineHeight(DisplayState.LyricFont, Settings.LineSpace), LineHeight)
        << "the line height belongs to the font in use";
    CloseWhileTicking(&run);
}

// An apply that arrives while a tick is between its lookup and its copy of the title: here the
// user's click lands during the fit's move of the window.
WNDPROC LyricWindowProcedure;
HWND ApplyButton;
volatile LONG ApplyDuringNextMove;

LRESULT CALLBACK ClickApplyDuringTheFit(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && InterlockedExchange(&ApplyDuringNextMove, 0)) {
        PostMessageA(ApplyButton, BM_CLICK, 0, 0);
        // Long enough for an apply that does not wait for this thread to run to its end.
        volatile char* title = LastTitle;
        for (int waited = 0; waited < 1000 && title[0] != '\0'; waited += 10) {
            Sleep(10);
        }
    }
    return CallWindowProcA(LyricWindowProcedure, window, message, wParam, lParam);
}

void SubclassLyricWindow(void*) {
    LyricWindowProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(DisplayState.LyricWindow, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(ClickApplyDuringTheFit)));
}

TEST_F(RunningPluginTest, AReloadAskedForDuringALookupRunsAtTheNextTick) {
    OpenWhileTicking();
    TypeSet(sets[1]);
    ApplyButton = GetDlgItem(run.Dialog, IDC_APPLY);
    HostRunOnVisThread(SubclassLyricWindow, nullptr);
    InterlockedExchange(&ApplyDuringNextMove, 1);
    HostSetCurrent(1); // the song change makes the next tick look up and fit
    HostTick(1);
    EXPECT_EQ(0, ApplyDuringNextMove) << "the fit moved the window";
    // The apply has run by now or runs at one of these ticks; the reload it asked for follows.
    for (int i = 0; i < 50 && FirstLine() != "One Beta"; ++i) {
        Sleep(10);
        HostTick(1);
    }
    EXPECT_EQ("One Beta", FirstLine());
    EXPECT_STREQ(sets[1].Dir.c_str(), Settings.LyricDir);
    CloseWhileTicking(&run);
}

} // namespace
