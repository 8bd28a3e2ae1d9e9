/*
 * Checks where the pixels of the background snapshot come from, using plain coloured windows
 * behind or beside the lyric window and a pattern painted straight into the snapshot. The screen
 * is read into DisplayState.BackgroundSnapshot, frames use that as their background, and a pixel's
 * colour then tells its source: a new read of the screen or an older snapshot. So the coloured
 * windows must be on the screen before a capture, and messages are pumped before the screen itself
 * is read.
 */
#include "tests/window/window_fixture.h"
#include "display/drawing.h"
#include "display/fit.h"
#include "display/lyric_window.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {
// Four distinct colours, one for each source: the first two stand on the screen, the last two only
// in the snapshot.
const COLORREF Behind = RGB(200, 40, 60);
const COLORREF Beside = RGB(30, 60, 220);
const COLORREF Marked = RGB(255, 0, 255);
const COLORREF Stripe = RGB(255, 255, 0);

// Overwrites the snapshot with a pattern the screen never shows: magenta with a yellow band
// at columns 50 to 59, so a composition can be told apart from a fresh screen read.
void PaintSnapshotPattern() {
    // Held from fetching the context to the last fill, so that no drawing under the same lock sees
    // the snapshot half painted.
    EnterDrawingLock();
    HDC memory = SnapshotContext();
    SIZE size = BitmapSize(DisplayState.BackgroundSnapshot);
    HBRUSH magenta = CreateSolidBrush(Marked);
    HBRUSH yellow = CreateSolidBrush(Stripe);
    RECT all = {0, 0, size.cx, size.cy};
    RECT band = {50, 0, 60, size.cy};
    FillRect(memory, &all, magenta);
    FillRect(memory, &band, yellow);
    DeleteObject(magenta);
    DeleteObject(yellow);
    LeaveDrawingLock();
}
} // namespace

TEST_F(LyricWindowTest, TransparentFramesShowTheScreenBehindInBackgroundAndStrips) {
    HWND behind = CreateColourWindow(80, 80, 360, 200, Behind);
    Settings.Border = 0;
    LoadLines({"first line", "second line"}); // the lyric path, which refreshes the strips
    CreateLyricWindow();
    PumpPending();
    // Window 100,100 to 400,250; s = 4 for a height of 150.
    const POINT background = {380, 175};
    // Rows 1 and 148 of the window's 150, inside its first and last four.
    const POINT topStrip = {250, 101};
    const POINT bottomStrip = {250, 248};
    // All three points show the plain background first, so the colour found later must come from
    // the transparency.
    for (POINT p : {background, topStrip, bottomStrip}) {
        EXPECT_EQ(Settings.Background, ScreenPixel(p.x, p.y)) << p.x << "," << p.y;
    }

    Command(IDM_TRANSPARENT);
    ASSERT_TRUE(PumpUntil([] { return DisplayState.CapturePending == 0; }));
    // The fallen flag says that the snapshot is there; the frame drawn from it still has to be
    // painted before the screen is read.
    PumpPending();
    // Snapshot points count from the window's corner: 150,75 is 250,175 on the screen.
    EXPECT_EQ(AsShown(Behind), BitmapPixel(DisplayState.BackgroundSnapshot, 150, 75));
    for (POINT p : {background, topStrip, bottomStrip}) {
        EXPECT_EQ(AsShown(Behind), ScreenPixel(p.x, p.y)) << p.x << "," << p.y;
    }
    DestroyWindow(behind);
}

TEST_F(LyricWindowTest, ADragOfTenPixelsComposesFromTheOldSnapshotAndTheNewStrip) {
    // The two windows meet at x = 400, the lyric window's right edge. Moving from 100 to 110 newly
    // covers 400 to 409, which become columns 290 to 299 of the snapshot.
    HWND behind = CreateColourWindow(80, 80, 320, 200, Behind);
    HWND beside = CreateColourWindow(400, 100, 40, 150, Beside);
    Settings.Transparent = 1;
    CreateLyricWindow();
    PumpPending();
    // Both ways a move composes: a drag by the user, and a fit that raised RecaptureNeeded.
    for (bool dragging : {true, false}) {
        SCOPED_TRACE(dragging ? "drag" : "fit");
        // Painted again for each pass, because the pass before has composed over it.
        PaintSnapshotPattern();
        if (dragging) {
            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
        } else {
            DisplayState.RecaptureNeeded = 1;
        }
        SetWindowPos(window, nullptr, 110, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(110, Settings.Screen_x);
        EXPECT_EQ(0, DisplayState.RecaptureNeeded);
        HBITMAP snapshot = DisplayState.BackgroundSnapshot;
        // Where the rectangles overlap: the old snapshot, 10 pixels further left.
        EXPECT_EQ(Marked, BitmapPixel(snapshot, 39, 75));
        // The band moves from columns 50 to 59 to columns 40 to 49, and the samples on both sides
        // of each end catch a shift that is one pixel off. Column 289 is the last one taken from
        // the old snapshot, 299 - 10.
        EXPECT_EQ(Stripe, BitmapPixel(snapshot, 40, 75));
        EXPECT_EQ(Stripe, BitmapPixel(snapshot, 49, 75));
        EXPECT_EQ(Marked, BitmapPixel(snapshot, 50, 75));
        EXPECT_EQ(Marked, BitmapPixel(snapshot, 289, 75));
        // The strip the window covers for the first time: the screen there.
        EXPECT_EQ(AsShown(Beside), BitmapPixel(snapshot, 290, 75));
        EXPECT_EQ(AsShown(Beside), BitmapPixel(snapshot, 299, 75));
        if (dragging) {
            SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        }
        EXPECT_EQ(0, DisplayState.InSizeMove);
        // Neither the drag nor RecaptureNeeded is in force now, so this only puts the window back
        // for the next pass.
        SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpPending(); // the uncovered strip is drawn again by the window beside
    }
    DestroyWindow(beside);
    DestroyWindow(behind);
}

TEST_F(LyricWindowTest, AMoveOutsideADragKeepsTheSnapshot) {
    Settings.Transparent = 1;
    CreateLyricWindow();
    PaintSnapshotPattern();
    // The position is recorded, but without a drag or RecaptureNeeded nothing is composed. A
    // shifted snapshot would have its band at 40 to 49 and magenta at column 50.
    SetWindowPos(window, nullptr, 110, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(110, Settings.Screen_x);
    EXPECT_EQ(Stripe, BitmapPixel(DisplayState.BackgroundSnapshot, 50, 75));
}

TEST_F(LyricWindowTest, SizingWhileDraggingRemakesBothBitmapsAtTheNewSize) {
    Settings.Transparent = 1;
    CreateLyricWindow();
    PaintSnapshotPattern();
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    // The position stays the same and only the size grows by 20 each way, so the old picture must
    // not shift.
    SetWindowPos(window, nullptr, 100, 100, 320, 170, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    for (HBITMAP bitmap : {DisplayState.BackBuffer, DisplayState.BackgroundSnapshot}) {
        SIZE size = BitmapSize(bitmap);
        EXPECT_EQ(320, size.cx);
        EXPECT_EQ(170, size.cy);
    }
    // The old rectangle keeps its place in the larger snapshot.
    EXPECT_EQ(Stripe, BitmapPixel(DisplayState.BackgroundSnapshot, 55, 75));
    // 55 lies inside the band and 60 is the first column after it, so together they show that the
    // band has not moved.
    EXPECT_EQ(Marked, BitmapPixel(DisplayState.BackgroundSnapshot, 60, 75));
}

TEST_F(LyricWindowTest, MovesWhileHiddenOrCapturingComposeNothing) {
    Settings.Transparent = 1;
    CreateLyricWindow();
    PaintSnapshotPattern();
    HBITMAP snapshot = DisplayState.BackgroundSnapshot;
    // Both reasons to compose are raised together, the drag here and RecaptureNeeded below, so
    // only the flag under test can hold the composing back.
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    DisplayState.RecaptureNeeded = 1;
    for (volatile LONG* flag : {&DisplayState.Hidden, &DisplayState.CapturePending}) {
        *flag = 1;
        SetWindowPos(window, nullptr, 130, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(window, nullptr, 0, 0, 320, 170, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(snapshot, DisplayState.BackgroundSnapshot);
        // Columns 49 and 50 lie on either side of the band's left end, so a shift by a single
        // pixel would show.
        EXPECT_EQ(Stripe, BitmapPixel(snapshot, 50, 75));
        EXPECT_EQ(Marked, BitmapPixel(snapshot, 49, 75));
        // The request must stay raised: a move that composes nothing must not use it up.
        EXPECT_EQ(1, DisplayState.RecaptureNeeded);
        EXPECT_EQ(100, Settings.Screen_x);
        EXPECT_EQ(300, Settings.Screen_w);
        // The window goes back while the flag is still up; after it fell, this move would compose
        // and spoil the pattern for the next pass.
        SetWindowPos(window, nullptr, 100, 100, 300, 150, SWP_NOZORDER | SWP_NOACTIVATE);
        *flag = 0;
    }
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

TEST_F(LyricWindowTest, TransparencyOffAndOnAgainTakesAFreshSnapshotOnceTheTimerRan) {
    HWND first = CreateColourWindow(80, 80, 360, 200, Behind);
    Settings.Transparent = 1;
    CreateLyricWindow();
    PumpPending();
    ASSERT_EQ(AsShown(Behind), BitmapPixel(DisplayState.BackgroundSnapshot, 150, 75));

    Command(IDM_TRANSPARENT);
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot);
    // What lies behind changes while transparency is off, the window stays where it is.
    HWND second = CreateColourWindow(80, 80, 360, 200, Beside);
    // Only the order changes: the lyric window is raised above the new coloured window, which
    // covers the same area.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpPending();

    Command(IDM_TRANSPARENT);
    EXPECT_EQ(1, DisplayState.CapturePending);
    // No old picture may stand in while the capture is pending.
    EXPECT_EQ(nullptr, DisplayState.BackgroundSnapshot);
    ASSERT_TRUE(PumpUntil([] { return DisplayState.CapturePending == 0; }));
    ASSERT_NE(nullptr, DisplayState.BackgroundSnapshot);
    // One point in the middle and one near the corner, so a snapshot refreshed only in part would
    // fail.
    EXPECT_EQ(AsShown(Beside), BitmapPixel(DisplayState.BackgroundSnapshot, 150, 75));
    EXPECT_EQ(AsShown(Beside), BitmapPixel(DisplayState.BackgroundSnapshot, 10, 10));
    EXPECT_EQ(100, Settings.Screen_x);
    EXPECT_EQ(300, Settings.Screen_w);
    DestroyWindow(second);
    DestroyWindow(first);
}

namespace {
// A way a hidden transparent window is hidden and brought back.
struct ReturnFromZeroSize {
    const char* Name;
    // Plain function pointers, which the lambdas in the table convert to because they capture
    // nothing.
    void (*Hide)(HWND window);
    void (*Show)(HWND window);
};

// The test framework finds this by the argument's type, so it has to stand in the same namespace
// as the struct. Without it a failure would print the struct's raw bytes.
void PrintTo(const ReturnFromZeroSize& r, std::ostream* out) {
    *out << r.Name;
}

// Gives a zero size only while HideNoLyric is on, which the test sets for every row. The window
// argument is there to fit the pointer type.
void HideForWantOfLyric(HWND) {
    DisplayState.NoLyrics = 1;
    FitWindow();
}

// Hides only with AutoMinimize on and outside full screen.
void MinimiseTheHost(HWND window) {
    SendMessageA(window, HostMinimizedMessage, 0, 0);
}

// Each Show has to undo the Hide of its own row: the first two rows end a want of lyric, the last
// two a minimised host.
const ReturnFromZeroSize Returns[] = {
    {"a lyric after a song without", HideForWantOfLyric,
     [](HWND) {
         DisplayState.NoLyrics = 0;
         FitWindow();
     }},
    {"HideNoLyric turned off", HideForWantOfLyric,
     [](HWND) {
         // NoLyrics stays 1 here, so the window returns because the rule is off and not because a
         // lyric came.
         Settings.HideNoLyric = 0;
         FitWindow();
     }},
    {"the host restored", MinimiseTheHost,
     [](HWND window) { SendMessageA(window, HostRestoredMessage, 0, 0); }},
    {"a tray click", MinimiseTheHost,
     [](HWND window) { SendMessageA(window, TrayCallbackMessage, TrayIconId, WM_LBUTTONUP); }},
};

// Joins the window fixture with one row of the table for each test.
class HiddenTransparentWindow : public LyricWindowTest,
                                public ::testing::WithParamInterface<ReturnFromZeroSize> {};
} // namespace

// What lies behind the window changes while it is at zero size; the snapshot it comes back with
// is the screen there now, not the one from before it was hidden.
TEST_P(HiddenTransparentWindow, ComesBackShowingWhatIsBehindItNow) {
    HWND before = CreateColourWindow(80, 80, 360, 200, Behind);
    // All the settings are on for every row, though a given way of hiding needs only one of
    // HideNoLyric and AutoMinimize.
    Settings.Transparent = 1;
    Settings.HideNoLyric = 1;
    Settings.AutoMinimize = 1;
    Settings.Border = 0;
    LoadLines({"first line", "second line"});
    CreateLyricWindow();
    PumpPending();
    ASSERT_EQ(Behind, BitmapPixel(DisplayState.BackgroundSnapshot, 150, 75));

    GetParam().Hide(window);
    RECT hidden = WindowRect(window);
    // Without a zero size the test would say nothing about coming back from one.
    ASSERT_TRUE(IsRectEmpty(&hidden));
    HWND now = CreateColourWindow(80, 80, 360, 200, Beside);
    // The new window has to be painted before Show, which reads the screen there.
    PumpPending();
    GetParam().Show(window);
    RECT shown = WindowRect(window);
    const RECT stored = {100, 100, 400, 250};
    EXPECT_TRUE(EqualRect(&stored, &shown));
    // Checked without waiting for a timer: the snapshot must be fresh by the time Show returns.
    EXPECT_EQ(Beside, BitmapPixel(DisplayState.BackgroundSnapshot, 150, 75));
    PumpPending();
    EXPECT_EQ(Beside, ScreenPixel(380, 175)) << "the frame's background";
    DestroyWindow(now);
    DestroyWindow(before);
}

// Makes one test of each row, so a new way back needs only another entry in the table.
INSTANTIATE_TEST_SUITE_P(EachWayBack, HiddenTransparentWindow, ::testing::ValuesIn(Returns));
