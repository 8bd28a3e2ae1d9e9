/*
 * Drives a real lyric window with SetWindowPos and sent messages, and checks which moves, sizes,
 * hidings and restores reach Settings, the back buffer and the scroll mode. Unless a test sets
 * another, the window starts at 100,100 with 300 by 150. Values that creation must see are set
 * before CreateLyricWindow, those meant for a later step after it. The window belongs to the
 * test's own thread, so SendMessageA and SetWindowPos return after its procedure has run, and
 * results are read at once.
 */
#include "tests/window/window_fixture.h"
#include <shellapi.h>
#include <climits>
#include "display/fit.h"
#include "display/lyric_window.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

// SWP_NOSIZE and SWP_NOMOVE make the zeros passed with them count for nothing, so each of the
// first two calls may change only one pair of settings. The pair left out must keep its values.
TEST_F(LyricWindowTest, MovesAndSizesAreRecordedInTheScreenSettings) {
    CreateLyricWindow();
    SetWindowPos(window, nullptr, 140, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(140, Settings.Screen_x);
    EXPECT_EQ(120, Settings.Screen_y);
    EXPECT_EQ(300, Settings.Screen_w);
    EXPECT_EQ(150, Settings.Screen_h);

    SetWindowPos(window, nullptr, 0, 0, 320, 170, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(140, Settings.Screen_x);
    EXPECT_EQ(120, Settings.Screen_y);
    EXPECT_EQ(320, Settings.Screen_w);
    EXPECT_EQ(170, Settings.Screen_h);
    // The back buffer has to follow the size: a bitmap left at 300 by 150 would not cover the last
    // 20 columns and rows.
    SIZE buffer = BitmapSize(DisplayState.BackBuffer);
    EXPECT_EQ(320, buffer.cx);
    EXPECT_EQ(170, buffer.cy);

    SetWindowPos(window, nullptr, 60, 70, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(60, Settings.Screen_x);
    EXPECT_EQ(70, Settings.Screen_y);
    EXPECT_EQ(200, Settings.Screen_w);
    EXPECT_EQ(100, Settings.Screen_h);
}

// Either flag alone must stop the recording. The stored 100, 100, 300, 150 is what a fit later
// uses to bring the window back, so a zero size written over it would lose the user's rectangle.
TEST_F(LyricWindowTest, NothingIsRecordedWhileHiddenOrCapturing) {
    CreateLyricWindow();
    // Kept to compare handles: the window must not swap its buffer for one of the passing sizes
    // below.
    HBITMAP buffer = DisplayState.BackBuffer;
    for (volatile LONG* flag : {&DisplayState.Hidden, &DisplayState.CapturePending}) {
        *flag = 1;
        // The empty rectangle a hidden window is given, followed by an ordinary one; neither may
        // be recorded.
        MoveWindow(window, 0, 0, 0, 0, TRUE);
        SetWindowPos(window, nullptr, 10, 20, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(100, Settings.Screen_x);
        EXPECT_EQ(100, Settings.Screen_y);
        EXPECT_EQ(300, Settings.Screen_w);
        EXPECT_EQ(150, Settings.Screen_h);
        EXPECT_EQ(buffer, DisplayState.BackBuffer);
        // The window itself did move: only the record was skipped.
        EXPECT_EQ(10, WindowRect(window).left);
        *flag = 0;
    }
}

TEST_F(LyricWindowTest, SizingDownToTheThresholdSwitchesToHorizontalForGood) {
    CreateLyricWindow();
    // Read after creation. A zero here would make the threshold a bare 12 and the heights below
    // meaningless.
    ASSERT_GT(LineHeight, 0);
    ASSERT_EQ(0, Settings.ScrollMode);
    const int threshold = LineHeight + 12; // Border is on
    // The switch comes at a height of at most the threshold. With a line height of 16, for
    // example, 29 stays vertical and 28 turns horizontal.
    SetWindowPos(window, nullptr, 0, 0, 300, threshold + 1, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(0, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_VERTICAL));
    SetWindowPos(window, nullptr, 0, 0, 300, threshold, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(1, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_HORIZONTAL));
    EXPECT_FALSE(MenuChecked(IDM_SCROLL_VERTICAL));
    // The switch works one way: growing far past the threshold leaves the mode and its mark
    // horizontal.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(1, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_HORIZONTAL));
}

TEST_F(LyricWindowTest, WithoutBorderTheThresholdIsLineHeightPlusSix) {
    // Without the border the limit drops from LineHeight + 12 to LineHeight + 6, so LineHeight + 7
    // is the lowest height that stays vertical.
    Settings.Border = 0;
    CreateLyricWindow();
    SetWindowPos(window, nullptr, 0, 0, 300, LineHeight + 7, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(0, Settings.ScrollMode);
    SetWindowPos(window, nullptr, 0, 0, 300, LineHeight + 6, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(1, Settings.ScrollMode);
}

TEST_F(LyricWindowTest, CreatingTooLowAWindowStartsHorizontal) {
    // With the border on, 20 is at or under the threshold for any line height from 8 up. No size
    // call follows, so creation itself has to make the switch.
    Settings.Screen_h = 20;
    CreateLyricWindow();
    EXPECT_EQ(1, Settings.ScrollMode);
    EXPECT_TRUE(MenuChecked(IDM_SCROLL_HORIZONTAL));
    EXPECT_FALSE(MenuChecked(IDM_SCROLL_VERTICAL));
}

TEST_F(LyricWindowTest, TheHostMinimisedHidesAndItsRestoreRefits) {
    Settings.AutoMinimize = 1;
    CreateLyricWindow();
    SendMessageA(window, HostMinimizedMessage, 0, 0);
    EXPECT_EQ(1, DisplayState.Hidden);
    EXPECT_EQ(1, DisplayState.HostMinimized);
    // Hidden means an empty rectangle at the origin. The stored width stays 300, and the restore
    // below builds the right edge from it: 100 + 300 = 400.
    EXPECT_EQ(0, WindowRect(window).right);
    EXPECT_EQ(300, Settings.Screen_w);

    SendMessageA(window, HostRestoredMessage, 0, 0);
    EXPECT_EQ(0, DisplayState.Hidden);
    EXPECT_EQ(0, DisplayState.HostMinimized);
    RECT back = WindowRect(window);
    EXPECT_EQ(100, back.left);
    EXPECT_EQ(400, back.right);
}

TEST_F(LyricWindowTest, NoHidingForTheMinimisedHostInFullScreenOrWithoutAutoMinimize) {
    CreateLyricWindow();
    SendMessageA(window, HostMinimizedMessage, 0, 0); // AutoMinimize is off
    EXPECT_EQ(0, DisplayState.Hidden);
    EXPECT_EQ(400, WindowRect(window).right);
    Settings.AutoMinimize = 1;
    // AutoMinimize is on from here, so full screen is the only reason left to refuse.
    Command(IDM_VIEW_FULLSCREEN);
    SendMessageA(window, HostMinimizedMessage, 0, 0);
    EXPECT_EQ(0, DisplayState.Hidden);
    // The refusal covers the flag as well as the hiding.
    EXPECT_EQ(0, DisplayState.HostMinimized);
}

// A restore during a song without lyric used to leave the window hidden for every later song.
TEST_F(LyricWindowTest, ARestoreWithoutLyricStillLetsTheNextLyricShowTheWindow) {
    // The loop value doubles as the expected Hidden flag after the restore: 1 keeps the window
    // away, 0 shows it.
    for (int hideNoLyric : {1, 0}) {
        SCOPED_TRACE(hideNoLyric);
        Settings.AutoMinimize = 1;
        Settings.HideNoLyric = hideNoLyric;
        CreateLyricWindow();
        SendMessageA(window, HostMinimizedMessage, 0, 0);
        // Set directly and without a fit, as if the song had changed while the host was minimised.
        // The restore has to find this out by itself.
        DisplayState.NoLyrics = 1;
        SendMessageA(window, HostRestoredMessage, 0, 0);
        EXPECT_EQ(0, DisplayState.HostMinimized);
        // The fit's rule decides: hidden for want of a lyric, or shown with the status text.
        EXPECT_EQ(hideNoLyric, DisplayState.Hidden);
        EXPECT_EQ(hideNoLyric ? 0 : 300, WindowRect(window).right - WindowRect(window).left);

        LoadLines({"a line"}); // the next song has one
        FitWindow();
        EXPECT_EQ(0, DisplayState.Hidden);
        RECT shown = WindowRect(window);
        EXPECT_EQ(100, shown.left);
        EXPECT_EQ(300, shown.right - shown.left);
        // The second value needs a new window and fresh settings. The framework runs SetUp and
        // TearDown only once around the whole body, so the SetUp after the last pass leaves it
        // something to tear down.
        TearDown();
        SetUp();
    }
}

TEST_F(LyricWindowTest, TrayClickBringsAHiddenWindowBackWithOrWithoutLyric) {
    Settings.HideNoLyric = 1;
    CreateLyricWindow();
    DisplayState.NoLyrics = 1;
    FitWindow();
    ASSERT_EQ(1, DisplayState.Hidden);

    // Three near misses, each wrong in one thing: the button, the icon's id, and the press where
    // the release is wanted.
    SendMessageA(window, TrayCallbackMessage, TrayIconId, WM_RBUTTONUP);
    SendMessageA(window, TrayCallbackMessage, TrayIconId + 1, WM_LBUTTONUP);
    SendMessageA(window, TrayCallbackMessage, TrayIconId, WM_LBUTTONDOWN);
    EXPECT_EQ(1, DisplayState.Hidden);
    EXPECT_EQ(0, WindowRect(window).right);

    // NoLyrics and HideNoLyric are both still 1, the pair that hid the window above, so the click
    // has to override the fit's rule. The override must end with the click, hence the check that
    // RestoringFromTray is 0 again.
    SendMessageA(window, TrayCallbackMessage, TrayIconId, WM_LBUTTONUP);
    EXPECT_EQ(0, DisplayState.Hidden);
    EXPECT_EQ(0, DisplayState.RestoringFromTray);
    RECT back = WindowRect(window);
    EXPECT_EQ(100, back.left);
    EXPECT_EQ(300, back.right - back.left);
    EXPECT_EQ(150, back.bottom - back.top);
}

TEST_F(LyricWindowTest, HitTestMessageReadsSignedScreenPoints) {
    Settings.Screen_x = -50; // a monitor left of the primary one
    CreateLyricWindow();
    // The casts keep the low 16 bits: -40 travels as 65496. Read back unsigned, that point would
    // lie far to the right of the window.
    auto hit = [this](int x, int y) {
        return SendMessageA(window, WM_NCHITTEST, 0,
                            MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    };
    // The window covers x from -50 to 249 and y from 100 to 249, so -50 is its first column and
    // 249,249 its last pixel.
    EXPECT_EQ(HTCAPTION, hit(-40, 150));
    EXPECT_EQ(HTLEFT, hit(-50, 150));
    EXPECT_EQ(HTBOTTOMRIGHT, hit(249, 249));
    Command(IDM_VIEW_FULLSCREEN);
    // In the normal view the window's corner is a sizing area; in full screen it must not be one.
    EXPECT_EQ(HTCLIENT, hit(0, 0));
}

// DefWindowProc shows the class cursor only for HTCLIENT and an arrow for HTCAPTION. An interior
// that reports itself as caption therefore needs the window's own answer to WM_SETCURSOR.
TEST_F(LyricWindowTest, TheDraggableInteriorShowsTheClassCross) {
    CreateLyricWindow();
    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    // The arrow is set first, so a cross found afterwards can only come from the message.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(cross, GetCursor());
}

TEST_F(LyricWindowTest, TrayClickOnAVisibleWindowDoesNotRefitIt) {
    CreateLyricWindow();
    Settings.CenterH = 1; // a fit now would move the window to the middle
    SendMessageA(window, TrayCallbackMessage, TrayIconId, WM_LBUTTONUP);
    EXPECT_EQ(100, WindowRect(window).left);
}

namespace {
// Whether the shell holds an icon of `window` under `id`: only an existing icon can be changed.
bool TrayIconExists(HWND window, UINT id) {
    NOTIFYICONDATAA data = {};
    data.cbSize = 88;
    data.hWnd = window;
    data.uID = id;
    // uFlags is zero, so the call changes nothing on an icon that exists; only its result matters.
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}
} // namespace

TEST_F(LyricWindowTest, TheTrayIconLivesExactlyAsLongAsTheWindow) {
    CreateLyricWindow();
    EXPECT_TRUE(TrayIconExists(window, TrayIconId));
    // Shows that the probe can fail, without which the line before would prove little.
    EXPECT_FALSE(TrayIconExists(window, TrayIconId + 1));
    HWND gone = window;
    DestroyWindow(window);
    // The member must not go on holding a destroyed handle; the copy in `gone` serves the last
    // question.
    window = nullptr;
    EXPECT_FALSE(TrayIconExists(gone, TrayIconId));
}

// Sizes from a hand-edited file near the 32-bit limit: the centring's differences are formed
// without wrapping, so the window goes where the arithmetic says (far off, to the right and
// below), never to the other side of the screen.
TEST_F(LyricWindowTest, CentringASizeNearTheThirtyTwoBitLimitDoesNotWrap) {
    CreateLyricWindow();
    Settings.CenterH = 1;
    Settings.CenterV = 1;
    // On a desktop 1024 wide the difference is 1024 + 2147483647 = 2147484671, just over the
    // 32-bit limit. Wrapped, it would be -2147482625 and its half negative; formed wider, the half
    // is 1073742335, which is positive and fits an int again. The sizes are set after creation, so
    // only the fit meets them.
    Settings.Screen_w = INT_MIN + 1;
    Settings.Screen_h = INT_MIN + 1;
    FitWindow();
    EXPECT_GT(Settings.Screen_x, 0);
    EXPECT_GT(Settings.Screen_y, 0);
}
