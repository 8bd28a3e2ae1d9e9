#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/fit.h"
#include "gdi_canvas.h"
#include "lyric_records.h"

namespace {

// What the stand-in lyric window saw of the fit's moves.
struct MoveLog {
    int moves;          // WM_WINDOWPOSCHANGING received
    LONG hiddenSeen;    // Hidden during the last one
    LONG recaptureSeen; // RecaptureNeeded during the last one
};
MoveLog moveLog;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGING:
        ++moveLog.moves;
        moveLog.hiddenSeen = DisplayState.Hidden;
        moveLog.recaptureSeen = DisplayState.RecaptureNeeded;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const char* const StandInClass = "SorivelFitStandIn";

const int StoredX = 50, StoredY = 60, StoredW = 300, StoredH = 150;

// A plain popup stands in for the lyric window, at the stored geometry, with a loaded lyric.
class FitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = StandInProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = StandInClass;
        RegisterClassA(&wc);
    }

    void SetUp() override {
        SaveRecords(&saved);
        font = MakeTestFont(16);
        DisplayState = DisplayStateRecord{};
        DisplayState.LyricFont = font;
        LineHeight = 20;
        Settings.Screen_x = StoredX;
        Settings.Screen_y = StoredY;
        Settings.Screen_w = StoredW;
        Settings.Screen_h = StoredH;
        Settings.HideNoLyric = 0;
        Settings.AutoFitToText = 0;
        Settings.CenterH = 0;
        Settings.CenterV = 0;
        Settings.Border = 0;
        Settings.Transparent = 0;
        window =
            CreateWindowExA(0, StandInClass, "", WS_POPUP | WS_VISIBLE, StoredX, StoredY, StoredW,
                            StoredH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        DisplayState.LyricWindow = window;
        UseLines({"Short", "", "The widest line of all", "mid length"});
        Settle();
    }
    void TearDown() override {
        DestroyWindow(window);
        DeleteObject(font);
        RestoreRecords(saved);
    }

    // Lines with their ribbon slots marked, so a test sees whether the ribbon was laid out.
    void UseLines(const std::vector<std::string>& lines) {
        UseLyricLines(lines);
        for (int i = 0; i < LyricEntrySlots; ++i) {
            LyricTimeline.Entries[i].XOffset = Unmeasured;
        }
    }
    bool Measured() { return LyricTimeline.Entries[0].XOffset != Unmeasured; }

    // No paint pending and no move seen, so what follows shows only the fit's doing.
    void Settle() {
        ValidateRect(window, nullptr);
        moveLog = MoveLog{};
    }
    bool Invalidated() { return GetUpdateRect(window, nullptr, FALSE) != 0; }
    RECT Geometry() {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }
    void MoveTo(int x, int y, int w, int h) {
        MoveWindow(window, x, y, w, h, TRUE);
        Settle();
    }
    int Widest() { return TextSize(font, "The widest line of all").cx; }
    static RECT Desktop() {
        RECT r = {0, 0, 0, 0};
        GetClientRect(GetDesktopWindow(), &r);
        return r;
    }

    static const int Unmeasured = -12345;
    SavedRecords saved;
    HFONT font;
    HWND window;
};

::testing::AssertionResult HasGeometry(const RECT& r, int x, int y, int w, int h) {
    if (r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == h) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "window at " << r.left << "," << r.top << " size " << r.right - r.left << "x"
           << r.bottom - r.top << ", expected " << x << "," << y << " size " << w << "x" << h;
}

void ExpectStoredGeometryKept() {
    EXPECT_EQ(StoredX, Settings.Screen_x);
    EXPECT_EQ(StoredY, Settings.Screen_y);
    EXPECT_EQ(StoredW, Settings.Screen_w);
    EXPECT_EQ(StoredH, Settings.Screen_h);
}

TEST_F(FitTest, NoLyricHidesAtTheOriginWithZeroSize) {
    DisplayState.NoLyrics = 1;
    Settings.HideNoLyric = 1;
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), 0, 0, 0, 0));
    EXPECT_EQ(1, DisplayState.Hidden);
    EXPECT_EQ(1, moveLog.hiddenSeen) << "raised before the move";
    ExpectStoredGeometryKept();
    EXPECT_FALSE(Measured());
}

TEST_F(FitTest, NoLyricOnlyRepaintsWhenNotToBeHidden) {
    struct {
        const char* what;
        int hideNoLyric;
        int fullScreen;
    } cases[] = {{"HideNoLyric off", 0, 0}, {"full screen", 1, 1}};
    for (const auto& c : cases) {
        DisplayState.NoLyrics = 1;
        DisplayState.Hidden = 1;
        DisplayState.FullScreen = c.fullScreen;
        Settings.HideNoLyric = c.hideNoLyric;
        Settle();
        FitWindow();
        EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH)) << c.what;
        EXPECT_EQ(0, moveLog.moves) << c.what;
        EXPECT_TRUE(Invalidated()) << c.what;
        EXPECT_EQ(0, DisplayState.Hidden) << c.what;
        EXPECT_FALSE(Measured()) << c.what;
        ExpectStoredGeometryKept();
    }
}

TEST_F(FitTest, NoLyricBringsBackAWindowLeftAtZeroSizeByAnEarlierHiding) {
    DisplayState.NoLyrics = 1;
    Settings.HideNoLyric = 1;
    FitWindow();
    ASSERT_TRUE(HasGeometry(Geometry(), 0, 0, 0, 0));
    Settings.HideNoLyric = 0; // the user turns the option off; the next song has no lyric either
    Settle();
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH));
    EXPECT_EQ(0, moveLog.hiddenSeen) << "lowered before the move, so it is recorded";
    EXPECT_TRUE(Invalidated());
    EXPECT_EQ(0, DisplayState.Hidden);
    EXPECT_FALSE(Measured());
}

TEST_F(FitTest, NoLyricLeavesAZeroSizeWindowWhileTheHostIsMinimizedOrACaptureRuns) {
    struct {
        const char* what;
        volatile LONG* flag;
    } cases[] = {{"host minimized", &DisplayState.HostMinimized},
                 {"capture pending", &DisplayState.CapturePending}};
    for (const auto& c : cases) {
        MoveTo(0, 0, 0, 0);
        DisplayState.NoLyrics = 1;
        *c.flag = 1;
        FitWindow();
        EXPECT_TRUE(HasGeometry(Geometry(), 0, 0, 0, 0)) << c.what;
        EXPECT_EQ(0, moveLog.moves) << c.what;
        *c.flag = 0;
    }
}

TEST_F(FitTest, NothingAtAllHappensInFullScreenOrWhileTheHostIsMinimized) {
    Settings.AutoFitToText = 1;
    Settings.CenterH = 1;
    Settings.Transparent = 1;
    struct {
        const char* what;
        int fullScreen;
        int hostMinimized;
        int hidden;
    } cases[] = {{"full screen", 1, 0, 0}, {"host minimized", 0, 1, 1}};
    for (const auto& c : cases) {
        DisplayState.FullScreen = c.fullScreen;
        DisplayState.HostMinimized = c.hostMinimized;
        DisplayState.Hidden = c.hidden;
        Settle();
        FitWindow();
        EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH)) << c.what;
        EXPECT_EQ(0, moveLog.moves) << c.what;
        EXPECT_FALSE(Invalidated()) << c.what;
        EXPECT_FALSE(Measured()) << c.what << ": not even the ribbon";
        EXPECT_EQ(c.hidden, DisplayState.Hidden) << c.what;
        EXPECT_EQ(0, DisplayState.RecaptureNeeded) << c.what;
    }
}

TEST_F(FitTest, FittedWidthIsTheWidestLinePlusTheTextMargins) {
    Settings.AutoFitToText = 1;
    DisplayState.Hidden = 1; // the previous song had no lyric and was hidden
    for (int border : {1, 0}) {
        Settings.Border = border;
        Settle();
        FitWindow();
        int width = Widest() + (border ? 22 : 16);
        EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, width, StoredH)) << border;
        EXPECT_EQ(0, moveLog.hiddenSeen) << "lowered before the move, so it is recorded";
        EXPECT_EQ(0, DisplayState.Hidden);
        EXPECT_EQ(StoredW, Settings.Screen_w) << "the stored width follows only by recording";
    }
}

TEST_F(FitTest, WithoutAutoFitTheStoredSizeStaysAndTheRibbonIsStillLaidOut) {
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH));
    EXPECT_EQ(1, moveLog.moves);
    EXPECT_EQ(0, LyricTimeline.Entries[0].XOffset);
    EXPECT_EQ(20 + TextSize(font, "Short").cx, LyricTimeline.Entries[1].XOffset);
}

TEST_F(FitTest, ZeroStoredSizeBecomesTheInitialSize) {
    Settings.Screen_w = 0;
    Settings.Screen_h = 0;
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, 380, 200));
    EXPECT_EQ(380, Settings.Screen_w);
    EXPECT_EQ(200, Settings.Screen_h);
}

TEST_F(FitTest, CentringUsesTheDesktopClientSize) {
    const RECT desktop = Desktop();
    ASSERT_GT(desktop.right, 0);
    Settings.AutoFitToText = 1;
    const int width = Widest() + 16;
    struct {
        int centerH, centerV;
        int x, y;
    } cases[] = {
        {1, 1, (desktop.right - width) / 2, (desktop.bottom - StoredH) / 2},
        {1, 0, (desktop.right - width) / 2, StoredY},
        {0, 1, StoredX, (desktop.bottom - StoredH) / 2},
    };
    for (const auto& c : cases) {
        Settings.CenterH = c.centerH;
        Settings.CenterV = c.centerV;
        FitWindow();
        EXPECT_TRUE(HasGeometry(Geometry(), c.x, c.y, width, StoredH))
            << "CenterH " << c.centerH << " CenterV " << c.centerV;
    }
    Settings.AutoFitToText = 0;
    Settings.CenterH = 1;
    Settings.CenterV = 0;
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), (desktop.right - StoredW) / 2, StoredY, StoredW, StoredH));
}

TEST_F(FitTest, RecaptureOnlyForATransparentWindowThatTheFitPlaces) {
    for (int mask = 0; mask < 16; ++mask) {
        Settings.AutoFitToText = mask & 1;
        Settings.CenterH = (mask >> 1) & 1;
        Settings.CenterV = (mask >> 2) & 1;
        Settings.Transparent = (mask >> 3) & 1;
        DisplayState.RecaptureNeeded = 0;
        Settle();
        FitWindow();
        LONG expected = (mask & 7) && (mask & 8) ? 1 : 0;
        EXPECT_EQ(expected, DisplayState.RecaptureNeeded) << "settings " << mask;
        EXPECT_EQ(expected, moveLog.recaptureSeen) << "raised before the move, " << mask;
    }
}

TEST_F(FitTest, AutoFitWithoutAMeasuredWidthKeepsTheStoredWidth) {
    Settings.AutoFitToText = 1;
    struct {
        const char* what;
        bool textLoaded;
    } cases[] = {{"back from the tray without lyric", false}, {"only empty lines", true}};
    for (const auto& c : cases) {
        for (int border : {0, 1}) {
            Settings.Border = border;
            if (c.textLoaded) {
                UseLines({"", "", ""});
                DisplayState.NoLyrics = 0;
            } else {
                LyricTimeline.Text = nullptr;
                LyricTimeline.Count = 0;
                DisplayState.NoLyrics = 1;
                DisplayState.RestoringFromTray = 1;
            }
            for (int again = 0; again < 2; ++again) {
                FitWindow();
                EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH))
                    << c.what << " border " << border << " fit " << again;
            }
            DisplayState.RestoringFromTray = 0;
        }
    }
}

TEST_F(FitTest, RestoringFromTrayWithoutLyricPlacesTheWindowOnItsStoredGeometry) {
    LyricTimeline.Text = nullptr;
    LyricTimeline.Count = 0;
    DisplayState.NoLyrics = 1;
    DisplayState.RestoringFromTray = 1;
    MoveTo(0, 0, 0, 0);
    FitWindow();
    EXPECT_TRUE(HasGeometry(Geometry(), StoredX, StoredY, StoredW, StoredH));
    EXPECT_EQ(0, DisplayState.Hidden);
    Settings.CenterV = 1;
    FitWindow();
    EXPECT_TRUE(
        HasGeometry(Geometry(), StoredX, (Desktop().bottom - StoredH) / 2, StoredW, StoredH));
}

} // namespace
