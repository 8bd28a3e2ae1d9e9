// The frames the lyric window shows as the plug-in (linked into this program) plays in the
// stand-in host: after every render tick, paint, fit, resize, mode switch and General page
// apply, the window must show what a whole frame of the same state shows, pixel for pixel.
#include <string>
#include <vector>
#include "display/frame.h"
#include "host/host.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/prefs/fixture.h"
#include "tests/support/test_files.h"

namespace {

const char* const LyricLines[] = {
    "Quilted pylons hum gently", "Every jar of grey fog",    "Brisk yoghurt juggles",
    "Under the wax Qj lamp",     "Zephyrs gulp the tide",    "Knotted yarn, plush and pale",
    "Mop the jolly gyre",        "Wavy quills of fjord ink", "Pigeons vex the quay",
    "Ghostly jugs in a row",
};

// What the window shows now, with its width at the end: frames of two sizes never match.
std::vector<DWORD> WindowPixels(HWND window) {
    int width = 0, height = 0;
    std::vector<DWORD> pixels = ReadWindowPixels(window, &width, &height);
    pixels.push_back(static_cast<DWORD>(width));
    return pixels;
}

struct Comparison {
    std::vector<DWORD> Shown; // what the plug-in's own frames left in the window
    std::vector<DWORD> Whole; // the same window after a whole frame of the same state
};

void CompareOnVisThread(void* argument) {
    Comparison* comparison = static_cast<Comparison*>(argument);
    HWND window = DisplayState.LyricWindow;
    comparison->Shown = WindowPixels(window);
    HDC dc = GetDC(window);
    DrawWholeFrame(dc, Settings.ScrollMode != 0);
    ReleaseDC(window, dc);
    comparison->Whole = WindowPixels(window);
}

void PostCommand(void* id) {
    SendMessageA(DisplayState.LyricWindow, WM_COMMAND, reinterpret_cast<WPARAM>(id), 0);
}

void Resize(void*) {
    MoveWindow(DisplayState.LyricWindow, Settings.Screen_x, Settings.Screen_y, 330, 230, TRUE);
}

void Repaint(void*) {
    InvalidateRect(DisplayState.LyricWindow, nullptr, TRUE);
}

void Refit(void*) {
    LastTitle[0] = '\0'; // the next tick looks the song up again and fits the window
}

class WindowFramesTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        std::string root = NewTestRoot();
        std::string lyric;
        for (int i = 0; i < 10; ++i) {
            char tag[16];
            wsprintfA(tag, "[00:%02d]", 2 + 2 * i);
            lyric += std::string(tag) + LyricLines[i] + "\r\n";
        }
        WriteTestFile(root + "Music\\Tune.txt", lyric);
        std::string path = TestSettingsPath();
        const char* keys[][2] = {{"Screen_x", "40"},   {"Screen_y", "40"},     {"Screen_w", "380"},
                                 {"Screen_h", "200"},  {"AutoFitToText", "0"}, {"Transparent", "0"},
                                 {"AlwaysOnTop", "1"}, {"Border", "1"}};
        for (auto& key : keys) {
            WritePrivateProfileStringA("Sorivel", key[0], key[1], path.c_str());
        }
        ASSERT_TRUE(HostCreate(HostFolderForLinkedPlugin()));
        ASSERT_NE(nullptr, HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr)));
        HostSetPlaylist({{root + "Music\\Tune.mp3", "1. Tune", 60}}, 0);
        ASSERT_EQ(0, HostStartVis());
        HostSyncVis();
    }
    void TearDown() override {
        HostDestroy();
        PreferencesTest::TearDown();
    }

    // Plays `ticks` render ticks of 40 ms each and compares the window after every one.
    void PlayAndCompare(int ticks, const char* what) {
        for (int i = 0; i < ticks && !HasFatalFailure(); ++i) {
            position += 40;
            HostSetPosition(position);
            HostTick(1);
            HostSyncVis();
            Comparison comparison;
            HostRunOnVisThread(CompareOnVisThread, &comparison);
            ASSERT_TRUE(comparison.Shown == comparison.Whole)
                << what << ", tick " << i << " at " << position << " ms";
        }
    }

    int position = 0;
};

TEST_F(WindowFramesTest, TheWindowShowsTheWholeFrameThroughEveryChange) {
    PlayAndCompare(60, "playing");
    HostRunOnVisThread(Repaint, nullptr);
    PlayAndCompare(20, "after a paint");
    HostRunOnVisThread(Refit, nullptr);
    PlayAndCompare(20, "after a fit");
    HostRunOnVisThread(Resize, nullptr);
    PlayAndCompare(30, "after a resize");
    HostRunOnVisThread(PostCommand, reinterpret_cast<void*>(IDM_SCROLL_HORIZONTAL));
    PlayAndCompare(40, "horizontal");
    HostRunOnVisThread(PostCommand, reinterpret_cast<void*>(IDM_BORDER));
    PlayAndCompare(20, "border off");
    HostRunOnVisThread(PostCommand, reinterpret_cast<void*>(IDM_SCROLL_VERTICAL));
    PlayAndCompare(20, "vertical again");

    // The General page's apply: a new font and colour while the plug-in plays on.
    run = {};
    run.By = OpenedBy::Configure;
    ASSERT_TRUE(StartOpener(&run, "Sorivel - Preferences", [] { HostTick(1); }));
    HWND general = Page(IDC_FONT_SIZE);
    TypeInto(general, IDC_FONT_SIZE, "19");
    Click(run.Dialog, IDC_APPLY);
    CloseWhileTicking(&run);
    HostSyncVis();
    EXPECT_EQ(19, Settings.FontSize);
    PlayAndCompare(40, "after the apply");
}

} // namespace
