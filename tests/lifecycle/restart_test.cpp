// The real DLL stopped and started again in one load, as a player does when the user stops and
// restarts the visualisation, or while its configure call holds the module loaded. Each run
// ends in another state of the window; the next run must start from a window that matches its
// flags whatever the last one left.
#include "tests/lifecycle/lifecycle_fixture.h"
#include "resources/resource.h"

namespace {
RECT FittedFirstLyric() {
    return {50, 50, 50 + WidestLine(FirstLyric) + 22, 250};
}

RECT Desktop() {
    RECT desktop = {0, 0, 0, 0};
    GetClientRect(GetDesktopWindow(), &desktop);
    return desktop;
}

bool Shrunk(HWND window) {
    RECT rect = WindowRect(window);
    return IsRectEmpty(&rect) != FALSE;
}

void Command(HWND window, UINT id) {
    PostMessageA(window, WM_COMMAND, id, 0);
    HostSyncVis();
}

// Turning transparency on from the vis thread itself, so that no pump can let the capture's
// 50 ms timer expire before the quit that follows.
void TurnTransparencyOn(void* window) {
    SendMessageA(static_cast<HWND>(window), WM_COMMAND, IDM_TRANSPARENT, 0);
}

// How a run ends: the state the window is put in before the host stops the plug-in.
struct RunEnd {
    const char* Name;
    void (*Arrange)(HWND window);
};

const RunEnd RunEnds[] = {
    {"in normal view", [](HWND) {}},
    {"in full screen",
     [](HWND window) {
         Command(window, IDM_VIEW_FULLSCREEN);
         EXPECT_TRUE(RectIs(Desktop(), WindowRect(window)));
     }},
    {"with the host minimised",
     [](HWND window) {
         HostMinimize();
         EXPECT_TRUE(Shrunk(window));
     }},
    {"during a background capture",
     [](HWND window) {
         HostRunOnVisThread(TurnTransparencyOn, window);
         EXPECT_TRUE(Shrunk(window));
     }},
};

// A run that works as a first one does: the window stands fitted, a tick at a new position asks
// for the position and draws, the interior drags the window, and full screen can be entered
// and left again.
void ExpectAWorkingRun() {
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    const RECT fitted = FittedFirstLyric();
    EXPECT_TRUE(RectIs(fitted, WindowRect(window)));
    HostSetPosition(HostPosition() + 3000);
    HostClearQueryLog();
    EXPECT_EQ(0, HostTick(1));
    EXPECT_TRUE(Asked(HostQuery::Position)) << "the tick went on to draw";
    const LPARAM middle =
        MAKELPARAM((fitted.left + fitted.right) / 2, (fitted.top + fitted.bottom) / 2);
    EXPECT_EQ(HTCAPTION, SendMessageA(window, WM_NCHITTEST, 0, middle));
    Command(window, IDM_VIEW_FULLSCREEN);
    EXPECT_TRUE(RectIs(Desktop(), WindowRect(window)));
    Command(window, IDM_VIEW_NORMAL);
    EXPECT_TRUE(RectIs(fitted, WindowRect(window)));
}
} // namespace

TEST_F(PluginRun, EachRunInOneLoadStartsAfreshWhateverStateTheLastOneEndedIn) {
    ASSERT_NE(nullptr, Load(true));
    HostHoldPlugin(true); // one load, as the player's open configure call holds it
    WriteSetting("AutoMinimize", "1");
    for (const RunEnd& end : RunEnds) {
        SCOPED_TRACE(std::string("after a run that ended ") + end.Name);
        ASSERT_EQ(0, HostStartVis());
        HWND window = FindLyricWindow();
        ASSERT_NE(nullptr, window);
        end.Arrange(window);
        HostStopVis();
        EXPECT_EQ(nullptr, FindLyricWindow());
        HostRestore(); // the host comes back while the plug-in is stopped
        EXPECT_EQ(std::to_string(WidestLine(FirstLyric) + 22), ReadSetting("Screen_w"))
            << "the quit saved the visible geometry";

        ASSERT_EQ(0, HostStartVis());
        ExpectAWorkingRun();
        HostStopVis();
    }
    // The last run can still be ended by the user.
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    PostMessageA(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    HostSyncVis();
    EXPECT_EQ(1, HostTick(1));
}
