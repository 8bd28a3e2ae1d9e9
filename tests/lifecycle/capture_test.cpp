// A background capture cut short: the lyric window closed while the screen behind it is being
// captured, and a capture whose timer cannot be started.
#include "tests/lifecycle/lifecycle_fixture.h"
#include "display/transparency.h"
#include "plugin/state.h"
#include "resources/resource.h"

namespace {
struct ClosedDuringCapture {
    const char* Name;
    bool TransparentAtStart;
    UINT Capture; // the command that starts the capture
    bool ByEsc;   // closed by Esc, else by the menu's Close
};

void PrintTo(const ClosedDuringCapture& c, std::ostream* out) {
    *out << c.Name;
}

class CaptureCutShort : public PluginRun,
                        public ::testing::WithParamInterface<ClosedDuringCapture> {};

UINT_PTR WINAPI NoTimer(HWND, UINT_PTR, UINT, TIMERPROC) {
    return 0;
}
} // namespace

TEST_P(CaptureCutShort, ClosingTheWindowEndsTheRunAtTheNextTick) {
    const ClosedDuringCapture& c = GetParam();
    ASSERT_NE(nullptr, Load(true));
    if (c.TransparentAtStart) {
        WriteSetting("Transparent", "1");
    }
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    // Both are queued before the vis thread handles either, and a timer expires only once the
    // queue is empty: the window goes while the 50 ms capture is pending.
    PostMessageA(window, WM_COMMAND, c.Capture, 0);
    if (c.ByEsc) {
        PostMessageA(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    } else {
        PostMessageA(window, WM_COMMAND, IDM_CLOSE, 0);
    }
    HostSyncVis();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(1, HostTick(1));
    HostStopVis();
    EXPECT_EQ(std::to_string(WidestLine(FirstLyric) + 22), ReadSetting("Screen_w"))
        << "the capture's zero size was never recorded";
}

INSTANTIATE_TEST_SUITE_P(
    RealDll, CaptureCutShort,
    ::testing::Values(
        ClosedDuringCapture{"transparency turned on, then Esc", false, IDM_TRANSPARENT, true},
        ClosedDuringCapture{"transparency turned on, then Close", false, IDM_TRANSPARENT, false},
        ClosedDuringCapture{"Refresh while transparent, then Esc", true, IDM_REFRESH, true}));

// The linked plug-in in the stand-in host, so the capture's timer can be made to fail.
TEST_F(PluginRun, ACaptureWhoseTimerCannotStartLeavesTheWindowAndTheTicksWorking) {
    ASSERT_NE(nullptr, Load(false));
    ASSERT_EQ(0, HostStartVis());
    HWND window = DisplayState.LyricWindow;
    ASSERT_NE(nullptr, window);
    const RECT fitted = WindowRect(window);
    const CaptureTimerStarter starter = StartCaptureTimer;
    StartCaptureTimer = NoTimer;
    // Transparency turned on, then Refresh while transparent: neither may leave the window
    // shrunk with the ticks silenced.
    for (UINT command : {IDM_TRANSPARENT, IDM_REFRESH}) {
        SCOPED_TRACE(command);
        PostMessageA(window, WM_COMMAND, command, 0);
        HostSyncVis();
        EXPECT_EQ(0, DisplayState.CapturePending);
        RECT now = WindowRect(window);
        EXPECT_TRUE(EqualRect(&fitted, &now));
        HostSetPosition(HostPosition() + 3000);
        HostClearQueryLog();
        EXPECT_EQ(0, HostTick(1));
        EXPECT_TRUE(Asked(HostQuery::Position)) << "the tick went on to draw";
    }
    HostSetCurrent(2);
    HostClearQueryLog();
    EXPECT_EQ(0, HostTick(1));
    EXPECT_TRUE(Asked(HostQuery::PlaylistPosition)) << "the song change was seen";
    StartCaptureTimer = starter;
}
