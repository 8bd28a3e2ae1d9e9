/*
 * Sends menu commands and keys to a real lyric window and checks that the setting, its check mark
 * and the window change together. The commands interlock: Transparent and Always On Top turn each
 * other off, and full screen turns transparency off and refuses it. Turning transparency on, or
 * refreshing while it is on, takes two steps: the command shrinks the window to nothing and raises
 * CapturePending, then a timer takes the snapshot and puts the window back. Those tests must pump
 * messages until the flag falls; other commands are checked as soon as they return.
 */
#include "tests/window/window_fixture.h"
#include <string>
#include "display/lyric_window.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "tests/support/test_files.h"

TEST_F(LyricWindowTest, BorderTogglesWithItsCheckMark) {
    CreateLyricWindow();
    // Fixes the start at on, with the mark already matching from creation, so the two commands
    // prove both directions of the toggle.
    ASSERT_EQ(1, Settings.Border);
    ASSERT_TRUE(MenuChecked(IDM_BORDER));
    Command(IDM_BORDER);
    EXPECT_EQ(0, Settings.Border);
    EXPECT_FALSE(MenuChecked(IDM_BORDER));
    Command(IDM_BORDER);
    EXPECT_EQ(1, Settings.Border);
    EXPECT_TRUE(MenuChecked(IDM_BORDER));
}

TEST_F(LyricWindowTest, AlwaysOnTopMovesTheWindowInAndOutOfTheTopmostBand) {
    CreateLyricWindow();
    ASSERT_FALSE(Topmost(window));
    // Setting, mark and window are checked separately, because a setting could change without the
    // window leaving its band.
    Command(IDM_ALWAYS_ON_TOP);
    EXPECT_EQ(1, Settings.AlwaysOnTop);
    EXPECT_TRUE(MenuChecked(IDM_ALWAYS_ON_TOP));
    EXPECT_TRUE(Topmost(window));
    Command(IDM_ALWAYS_ON_TOP);
    EXPECT_EQ(0, Settings.AlwaysOnTop);
    EXPECT_FALSE(MenuChecked(IDM_ALWAYS_ON_TOP));
    EXPECT_FALSE(Topmost(window));
}

TEST_F(LyricWindowTest, TransparentTurnsAlwaysOnTopOffAndStartsACapture) {
    // Set before creation, so the window starts topmost and the command has something to turn off.
    Settings.AlwaysOnTop = 1;
    CreateLyricWindow();
    ASSERT_TRUE(Topmost(window));
    RECT before = WindowRect(window);

    Command(IDM_TRANSPARENT);
    EXPECT_EQ(1, Settings.Transparent);
    EXPECT_TRUE(MenuChecked(IDM_TRANSPARENT));
    EXPECT_EQ(0, Settings.AlwaysOnTop);
    EXPECT_FALSE(MenuChecked(IDM_ALWAYS_ON_TOP));
    EXPECT_FALSE(Topmost(window));
    // Out of the way of the capture, without the zero geometry being recorded.
    EXPECT_EQ(1, DisplayState.CapturePending);
    RECT hidden = WindowRect(window);
    EXPECT_EQ(0, hidden.right - hidden.left);
    EXPECT_EQ(0, hidden.bottom - hidden.top);
    EXPECT_EQ(100, Settings.Screen_x);
    EXPECT_EQ(300, Settings.Screen_w);
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot); // none until the timer has run

    // The snapshot is taken from a timer, so nothing happens until messages are pumped. The window
    // is out of the way meanwhile; otherwise the capture would read the lyric window's own pixels
    // instead of what lies behind.
    ASSERT_TRUE(PumpUntil([] { return DisplayState.CapturePending == 0; }));
    EXPECT_NE(nullptr, DisplayState.BackgroundSnapshot);
    RECT after = WindowRect(window);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);

    // Turning transparency off needs no timer: the snapshot is gone when the command returns.
    Command(IDM_TRANSPARENT);
    EXPECT_EQ(0, Settings.Transparent);
    EXPECT_FALSE(MenuChecked(IDM_TRANSPARENT));
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot);
    EXPECT_EQ(0, Settings.AlwaysOnTop); // stays off
}

// AlwaysOnTop off or on before the command.
struct AlwaysOnTopCommandTest : LyricWindowTest, ::testing::WithParamInterface<int> {};

TEST_P(AlwaysOnTopCommandTest, EitherWayTurnsTransparencyOff) {
    int onTop = GetParam();
    // With a parameter of 1 both settings are on together, a pair the menu commands do not leave
    // behind, as each turns the other off. The command must sort it out all the same.
    Settings.Transparent = 1;
    Settings.AlwaysOnTop = onTop;
    CreateLyricWindow();
    // A window created transparent has its snapshot at once, without waiting for the timer. The
    // assertion makes sure there is one for the command to drop.
    ASSERT_NE(nullptr, DisplayState.BackgroundSnapshot);
    Command(IDM_ALWAYS_ON_TOP);
    // 0 becomes 1 and 1 becomes 0, while transparency ends in both cases, even when Always On Top
    // is only being turned off.
    EXPECT_EQ(!onTop, Settings.AlwaysOnTop);
    EXPECT_EQ(!onTop, MenuChecked(IDM_ALWAYS_ON_TOP));
    EXPECT_EQ(!onTop, Topmost(window));
    EXPECT_EQ(0, Settings.Transparent);
    EXPECT_FALSE(MenuChecked(IDM_TRANSPARENT));
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot);
}

// Both starting values run as tests of their own, each with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(OnTop, AlwaysOnTopCommandTest, ::testing::Values(0, 1));

TEST_F(LyricWindowTest, ScrollCommandsSwitchModeAndMarksOnlyWhenTheModeChanges) {
    CreateLyricWindow();
    ASSERT_EQ(0, Settings.ScrollMode);
    ASSERT_TRUE(MenuChecked(IDM_SCROLL_VERTICAL));
    Command(IDM_SCROLL_HORIZONTAL);
    EXPECT_EQ(1, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_HORIZONTAL));
    EXPECT_FALSE(MenuChecked(IDM_SCROLL_VERTICAL));
    // The same mode again leaves marks set by hand alone: the command did nothing.
    SetMenuCheck(IDM_SCROLL_VERTICAL, true);
    // Had the command set the marks again, the one placed by hand on Vertical would be gone.
    Command(IDM_SCROLL_HORIZONTAL);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_VERTICAL));
    // Taken off again, or the mark found after the next command could be this one and not the
    // command's own.
    SetMenuCheck(IDM_SCROLL_VERTICAL, false);

    Command(IDM_SCROLL_VERTICAL);
    EXPECT_EQ(0, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_VERTICAL));
    EXPECT_FALSE(MenuChecked(IDM_SCROLL_HORIZONTAL));
}

TEST_F(LyricWindowTest, FullScreenCoversTheDesktopTopmostWithTransparencyOffAndGreyed) {
    Settings.Transparent = 1;
    CreateLyricWindow();
    ASSERT_NE(nullptr, DisplayState.BackgroundSnapshot);
    Command(IDM_VIEW_FULLSCREEN);

    EXPECT_EQ(1, DisplayState.FullScreen);
    EXPECT_TRUE(MenuChecked(IDM_VIEW_FULLSCREEN));
    EXPECT_FALSE(MenuChecked(IDM_VIEW_NORMAL));
    // The rectangle holds edges, not sizes: 100 + 300 = 400 and 100 + 150 = 250. It has to be
    // taken before the window grows, since the Screen settings are overwritten by the full-screen
    // size, as checked below.
    EXPECT_EQ(100, NormalWindowRect.left);
    EXPECT_EQ(100, NormalWindowRect.top);
    EXPECT_EQ(400, NormalWindowRect.right);
    EXPECT_EQ(250, NormalWindowRect.bottom);
    RECT desktop;
    // The desktop window's client area starts at 0,0, so its right and bottom are also the width
    // and height expected of the lyric window.
    GetClientRect(GetDesktopWindow(), &desktop);
    RECT full = WindowRect(window);
    EXPECT_EQ(0, full.left);
    EXPECT_EQ(0, full.top);
    EXPECT_EQ(desktop.right, full.right);
    EXPECT_EQ(desktop.bottom, full.bottom);
    EXPECT_TRUE(Topmost(window));
    EXPECT_EQ(0, Settings.Transparent);
    EXPECT_FALSE(MenuChecked(IDM_TRANSPARENT));
    EXPECT_TRUE(MenuGreyed(IDM_TRANSPARENT));
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot);
    // The settings hold the full-screen geometry, as last seen visible.
    EXPECT_EQ(desktop.right, Settings.Screen_w);
    EXPECT_EQ(desktop.bottom, Settings.Screen_h);

    // Full Screen again does nothing; a Transparent that arrives anyway is refused.
    Command(IDM_VIEW_FULLSCREEN);
    // A second run of the command would have saved the full-screen rectangle over the normal one,
    // and left would be 0.
    EXPECT_EQ(100, NormalWindowRect.left);
    Command(IDM_TRANSPARENT);
    EXPECT_EQ(0, Settings.Transparent);
}

TEST_F(LyricWindowTest, NormalReturnsToTheNormalRectangleAndRefits) {
    Settings.AlwaysOnTop = 0;
    CreateLyricWindow();
    Command(IDM_VIEW_NORMAL); // in the normal view: nothing
    EXPECT_EQ(0, DisplayState.FullScreen);
    // The normal rectangle is still empty here, so a Normal command that acted would have put the
    // window on a zero rectangle.
    EXPECT_EQ(0, NormalWindowRect.right);

    Command(IDM_VIEW_FULLSCREEN);
    // A centring fit on the way back: the window lands centred, not on the normal rectangle.
    Settings.CenterH = 1;
    Command(IDM_VIEW_NORMAL);
    EXPECT_EQ(0, DisplayState.FullScreen);
    EXPECT_TRUE(MenuChecked(IDM_VIEW_NORMAL));
    EXPECT_FALSE(MenuChecked(IDM_VIEW_FULLSCREEN));
    EXPECT_FALSE(MenuGreyed(IDM_TRANSPARENT));
    EXPECT_FALSE(Topmost(window));
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    RECT back = WindowRect(window);
    // On a desktop 1024 wide this is (1024 - 300) / 2 = 362. CenterV is off, so the top stays at
    // 100.
    EXPECT_EQ((desktop.right - 300) / 2, back.left);
    EXPECT_EQ(100, back.top);
    EXPECT_EQ(300, back.right - back.left);
    EXPECT_EQ(150, back.bottom - back.top);
    // The way back is recorded like any visible move, which replaces the full-screen geometry in
    // the settings.
    EXPECT_EQ(back.left, Settings.Screen_x);
    EXPECT_EQ(100, Settings.Screen_y);
    EXPECT_EQ(300, Settings.Screen_w);
    EXPECT_EQ(150, Settings.Screen_h);
}

// Full screen is topmost whatever the setting says, so leaving it must go by AlwaysOnTop and not
// simply clear the state. Without centring the window lands on its old edges, 100 and 400.
TEST_F(LyricWindowTest, NormalWithAlwaysOnTopStaysTopmost) {
    Settings.AlwaysOnTop = 1;
    CreateLyricWindow();
    Command(IDM_VIEW_FULLSCREEN);
    Command(IDM_VIEW_NORMAL);
    EXPECT_TRUE(Topmost(window));
    RECT back = WindowRect(window);
    EXPECT_EQ(100, back.left);
    EXPECT_EQ(400, back.right);
}

TEST_F(LyricWindowTest, FullSaveInFullScreenWritesTheNormalRectangle) {
    CreateLyricWindow();
    Command(IDM_VIEW_FULLSCREEN);
    // Makes sure the settings really hold the full-screen width; otherwise the save could pass by
    // writing them as they are.
    ASSERT_NE(300, Settings.Screen_w);
    // The profile functions look for a name without a folder in the Windows directory, so the path
    // must be a full one.
    std::string file = NewTestRoot() + "plugin.ini";
    SaveSettingsToFile(file.c_str(), "Sorivel", true);
    // The default of -1 keeps a missing key from passing as a saved value. The sizes wanted are
    // differences of edges: 400 - 100 = 300 and 250 - 100 = 150.
    EXPECT_EQ(100, GetPrivateProfileIntA("Sorivel", "Screen_x", -1, file.c_str()));
    EXPECT_EQ(100, GetPrivateProfileIntA("Sorivel", "Screen_y", -1, file.c_str()));
    EXPECT_EQ(300, GetPrivateProfileIntA("Sorivel", "Screen_w", -1, file.c_str()));
    EXPECT_EQ(150, GetPrivateProfileIntA("Sorivel", "Screen_h", -1, file.c_str()));
    RemoveTestFile(file);
}

TEST_F(LyricWindowTest, RefreshEmptiesTheLastTitle) {
    CreateLyricWindow();
    RECT before = WindowRect(window);
    Command(IDM_REFRESH);
    EXPECT_STREQ("", LastTitle);
    EXPECT_EQ(0, DisplayState.CapturePending); // no capture without transparency
    RECT after = WindowRect(window);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
}

TEST_F(LyricWindowTest, RefreshWhileTransparentRecapturesAtTheStoredGeometry) {
    Settings.Transparent = 1;
    CreateLyricWindow();
    // The snapshot from creation, kept so that a new one can be told from it by its handle.
    HBITMAP first = DisplayState.BackgroundSnapshot;
    Command(IDM_REFRESH);
    EXPECT_STREQ("", LastTitle);
    EXPECT_EQ(1, DisplayState.CapturePending);
    // The window is gone at once, but the stored 100 and 300 must survive, since the timer brings
    // the window back to them.
    EXPECT_EQ(0, WindowRect(window).right);
    ASSERT_TRUE(PumpUntil([] { return DisplayState.CapturePending == 0; }));
    EXPECT_NE(nullptr, DisplayState.BackgroundSnapshot);
    EXPECT_NE(first, DisplayState.BackgroundSnapshot);
    RECT after = WindowRect(window);
    EXPECT_EQ(100, after.left);
    EXPECT_EQ(400, after.right);
    EXPECT_EQ(100, Settings.Screen_x);
    EXPECT_EQ(300, Settings.Screen_w);
}

namespace {
// A hook procedure that only passes the call along. CallNextHookEx ignores its first argument, so
// null will do.
LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_F(LyricWindowTest, CloseDestroysTheWindowAndRaisesQuitting) {
    CreateLyricWindow();
    // A real hook gives the close something to remove. The module may be null because the
    // procedure lies in this process and the hook is limited to the current thread.
    DisplayState.HostHook =
        SetWindowsHookExA(WH_CALLWNDPROC, PassOn, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, DisplayState.HostHook);
    Command(IDM_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(1, DisplayState.Quitting);
    EXPECT_EQ(nullptr, DisplayState.LyricWindow);
    EXPECT_EQ(nullptr, DisplayState.HostHook);
    MSG quit;
    // Checks that the quit message was posted and also takes it out of the queue, where it would
    // end the message loop of a later test.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(LyricWindowTest, EscapeDownGoesToTheHostAndItsReleaseCloses) {
    CreateLyricWindow();
    SendMessageA(window, WM_KEYDOWN, 'X', 0);
    SendMessageA(window, WM_KEYUP, 'X', 0);
    SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
    // An assertion and not an expectation, since the elements 0 to 2 are read next.
    ASSERT_EQ(3u, HostKeys.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), HostKeys[0].Message);
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), HostKeys[1].Message);
    EXPECT_EQ(static_cast<WPARAM>(VK_ESCAPE), HostKeys[2].Key);
    EXPECT_TRUE(IsWindow(window));
    // The window must close on the release, not on the press: after closing on the press, the
    // release of Esc would go to whichever window then has the focus.
    SendMessageA(window, WM_KEYUP, VK_ESCAPE, 0);
    PumpPending();
    EXPECT_EQ(3u, HostKeys.size()); // the release of Esc is not forwarded
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(1, DisplayState.Quitting);
}
