#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/drawing.h"
#include "display/frame.h"
#include "gdi_canvas.h"
#include "lyric_records.h"

namespace {

const COLORREF Back = RGB(20, 40, 60);
const COLORREF ActiveInk = RGB(250, 30, 30);
const COLORREF InactiveInk = RGB(30, 250, 30);
const COLORREF Untouched = RGB(255, 0, 255); // what the target holds before a frame

bool SameBox(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

Box Shifted(Box box, int dx, int dy) {
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    return box;
}

::testing::AssertionResult InkAt(const Canvas& frame, COLORREF colour, RECT band,
                                 const Box& expected) {
    Box found = InkBox(frame, colour, band);
    if (SameBox(found, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "ink at (" << found.left << "," << found.top << ")-(" << found.right << ","
           << found.bottom << "), expected (" << expected.left << "," << expected.top << ")-("
           << expected.right << "," << expected.bottom << ")";
}

// A 380 x 200 window, LineSpace 1 over a 16-pixel font (LH 20), background from the brush.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveRecords(&saved);
        font = MakeTestFont(16);
        brush = CreateSolidBrush(Back);
        DisplayState.LyricFont = font;
        DisplayState.BackgroundBrush = brush;
        DisplayState.BackgroundSnapshot = nullptr;
        Settings.Border = 0;
        Settings.Transparent = 0;
        Settings.Alignment = 0;
        Settings.LineSpace = 1;
        Settings.Background = Back;
        Settings.Active = ActiveInk;
        Settings.Inactive = InactiveInk;
        LineHeight = 20;
        StatusText[0] = '\0';
        ScrollState = ScrollStateRecord{};
        UseSize(380, 200);
    }
    void TearDown() override {
        ReleaseDrawingObjects(); // the font, brush and bitmaps in DisplayState, and the contexts
        RestoreRecords(saved);
    }

    // The window size, and a BackBuffer to match, as the lyric window keeps them.
    void UseSize(int width, int height) {
        Settings.Screen_w = width;
        Settings.Screen_h = height;
        ReplaceBackBuffer(width, height);
    }

    void UseFont(int pixelHeight) {
        HFONT other = MakeTestFont(pixelHeight);
        DisplayState.LyricFont = other;
        DeleteObject(font);
        font = other;
    }

    // The frame drawn into a target of exactly the window's size; the caller frees it.
    Canvas Draw(bool horizontal) {
        Canvas target = MakeCanvas(Settings.Screen_w, Settings.Screen_h, Untouched);
        if (horizontal) {
            DrawHorizontalFrame(target.dc);
        } else {
            DrawVerticalFrame(target.dc);
        }
        return target;
    }

    // Where the ink of `text` must lie when drawn at (x, y) with `align`.
    Box Expected(const char* text, int x, int y, UINT align = 0) {
        return Shifted(ReferenceInk(font, text, align), x, y);
    }

    // The same, for text that the edge strips partly cover: its ink inside `visible`.
    Box Clipped(const char* text, int x, int y, RECT visible) {
        return DrawnInk(font, text, 0, x, y, Settings.Screen_w, Settings.Screen_h, visible);
    }

    RECT Band(int top, int bottom) {
        RECT r = {0, top, Settings.Screen_w, bottom};
        return r;
    }

    SavedRecords saved;
    HFONT font;
    HBRUSH brush;
};

struct PlacementCase {
    int border;
    int alignment;
    UINT align; // the GDI alignment that Alignment stands for
    int x;
};

TEST_F(FrameTest, VerticalEntriesStandAtTheirLinesInTheirColours) {
    const PlacementCase cases[] = {
        {0, 0, TA_LEFT, 8},  {0, 1, TA_CENTER, 190}, {0, 2, TA_RIGHT, 372},
        {1, 0, TA_LEFT, 14}, {1, 1, TA_CENTER, 187}, {1, 2, TA_RIGHT, 366},
    };
    UseLyricLines({"First", "Second", "", "Fourth"});
    ScrollState.ScrollOffset = 100;
    ScrollState.CurrentLine = 2;
    for (const PlacementCase& c : cases) {
        Settings.Border = c.border;
        Settings.Alignment = c.alignment;
        int base = 200 - 100 - (c.border ? 6 : 0); // entry i's top: i * 20 + base
        Canvas frame = Draw(false);
        EXPECT_TRUE(
            InkAt(frame, ActiveInk, Band(0, 200), Expected("Second", c.x, base + 20, c.align)))
            << "border " << c.border << " alignment " << c.alignment;
        EXPECT_TRUE(InkAt(frame, InactiveInk, Band(base, base + 20),
                          Expected("First", c.x, base, c.align)));
        EXPECT_TRUE(InkAt(frame, InactiveInk, Band(base + 60, base + 80),
                          Expected("Fourth", c.x, base + 60, c.align)));
        EXPECT_EQ(0, CountColour(frame, InactiveInk, Band(base + 20, base + 60)))
            << "the active line and the gap line hold no inactive ink";
        FreeCanvas(&frame);
    }
}

TEST_F(FrameTest, CurrentLineSelectsTheOneActiveEntry) {
    UseLyricLines({"One", "Two", "Three"});
    ScrollState.ScrollOffset = 100; // entries at y = 100, 120, 140
    struct {
        int currentLine;
        int activeTop; // -1: no entry active
    } cases[] = {{0, -1}, {1, 100}, {3, 140}, {4, -1}};
    const char* texts[] = {"One", "Two", "Three"};
    for (const auto& c : cases) {
        ScrollState.CurrentLine = c.currentLine;
        Canvas frame = Draw(false);
        if (c.activeTop < 0) {
            EXPECT_EQ(0, CountColour(frame, ActiveInk, Band(0, 200))) << c.currentLine;
        } else {
            const char* text = texts[(c.activeTop - 100) / 20];
            EXPECT_TRUE(InkAt(frame, ActiveInk, Band(0, 200), Expected(text, 8, c.activeTop)))
                << c.currentLine;
        }
        EXPECT_EQ(c.activeTop < 0 ? 3 : 2, !InkBox(frame, InactiveInk, Band(100, 120)).Empty() +
                                               !InkBox(frame, InactiveInk, Band(120, 140)).Empty() +
                                               !InkBox(frame, InactiveInk, Band(140, 160)).Empty())
            << c.currentLine;
        FreeCanvas(&frame);
    }
}

TEST_F(FrameTest, VerticalSkipsEntriesWhoseLineEndsAboveTheWindow) {
    // A font taller than the line pitch, so an entry at y = -25 would reach below the top strip
    // if it were drawn: only the skip rule keeps its ink out of the frame.
    UseFont(48);
    UseLyricLines({"WWW", "WWW", "WWW"});
    ASSERT_GT(Expected("WWW", 8, -25).bottom, 12);
    ScrollState.ScrollOffset = 245; // base = -45: entries at -45, -25 and -5
    ScrollState.CurrentLine = 2;    // the entry at -25 would be drawn in Active
    Canvas frame = Draw(false);
    EXPECT_EQ(0, CountColour(frame, ActiveInk, Band(0, 200)));
    // The top strip covers rows 0 to 7.
    EXPECT_TRUE(InkAt(frame, InactiveInk, Band(0, 200), Clipped("WWW", 8, -5, Band(8, 200))));
    FreeCanvas(&frame);
}

TEST_F(FrameTest, VerticalDrawsAnEntryAtTheBottomEdgeAndStopsAfterIt) {
    UseSize(380, 240); // strips of 8 rows; the entry at y = 240 is drawn but off the bitmap
    UseLyricLines({"Top", "Bottom"});
    ScrollState.ScrollOffset = 20; // base = 220: entries at 220 and 240
    ScrollState.CurrentLine = 1;
    Canvas frame = Draw(false);
    // The bottom strip starts at row 232.
    EXPECT_TRUE(InkAt(frame, ActiveInk, Band(0, 240), Clipped("Top", 8, 220, Band(8, 232))));
    FreeCanvas(&frame);
}

TEST_F(FrameTest, HorizontalEntriesStandOnTheRibbonAtTheMiddleHeight) {
    UseLyricLines({"First", "Second", "Third"});
    UseXOffsets({0, 100, 220, 330});
    ScrollState.ScrollOffset = 300;
    ScrollState.CurrentLine = 2;
    // (LineSpace - LH) / 2 + H / 2 = (1 - 20) / 2 + 100, the half truncated toward zero.
    const int y = -9 + 100;
    for (int border : {0, 1}) {
        Settings.Border = border;
        int base = 380 - 300 - (border ? 6 : 0);
        Canvas frame = Draw(true);
        EXPECT_TRUE(InkAt(frame, ActiveInk, Band(0, 200), Expected("Second", base + 100, y)))
            << "border " << border;
        Box first = Expected("First", base, y);
        Box third = Expected("Third", base + 220, y);
        Box both = {first.left, first.top < third.top ? first.top : third.top, third.right,
                    first.bottom > third.bottom ? first.bottom : third.bottom};
        EXPECT_TRUE(InkAt(frame, InactiveInk, Band(0, 200), both)) << "border " << border;
        FreeCanvas(&frame);
    }
}

TEST_F(FrameTest, HorizontalKeepsAnEntryWhoseSuccessorStartsInsideTheWindow) {
    UseLyricLines({"WWWWWW", "", "Next"});
    ScrollState.ScrollOffset = 380 + 30; // base = -30: entry 0 starts at x = -30
    ScrollState.CurrentLine = 1;
    ASSERT_GT(Expected("WWWWWW", -30, 0).right, 20);
    struct {
        int successorX; // X(1) + base
        bool drawn;
    } cases[] = {{10, true}, {-2, false}};
    for (const auto& c : cases) {
        int x1 = c.successorX + 30;
        UseXOffsets({0, x1, x1 + 70, x1 + 140});
        Canvas frame = Draw(true);
        int y = -9 + 100;
        if (c.drawn) {
            RECT rightOfStrip = {8, 0, 372, 200}; // the left strip covers columns 0 to 7
            EXPECT_TRUE(
                InkAt(frame, ActiveInk, Band(0, 200), Clipped("WWWWWW", -30, y, rightOfStrip)));
        } else {
            EXPECT_EQ(0, CountColour(frame, ActiveInk, Band(0, 200)));
        }
        FreeCanvas(&frame);
    }
}

struct StatusCase {
    bool horizontal;
    int border;
    int inset;
};

TEST_F(FrameTest, StatusTextAloneInsideItsInset) {
    const char* status = "Error reading playlist file!";
    lstrcpynA(StatusText, status, StatusTextSize);
    UseLyricLines({"Hidden", "behind", "the", "status"});
    ScrollState.ScrollOffset = 100;
    ScrollState.CurrentLine = 1;
    const StatusCase cases[] = {{false, 1, 13}, {false, 0, 10}, {true, 1, 4}, {true, 0, 1}};
    for (const StatusCase& c : cases) {
        Settings.Border = c.border;
        Canvas frame = Draw(c.horizontal);
        EXPECT_TRUE(InkAt(frame, ActiveInk, Band(0, 200), Expected(status, c.inset, c.inset)))
            << (c.horizontal ? "horizontal" : "vertical") << " border " << c.border;
        Box ink = InkBox(frame, ActiveInk);
        EXPECT_LE(ink.right, 380 - c.inset);
        EXPECT_LE(ink.bottom, 200 - c.inset);
        EXPECT_EQ(0, CountColour(frame, InactiveInk, Band(0, 200)));
        // Between the 3-D frame (when drawn) and the inset: background only.
        int f = c.border ? 3 : 0;
        RECT sides[] = {{f, f, 380 - f, c.inset},
                        {f, 200 - c.inset, 380 - f, 200 - f},
                        {f, f, c.inset, 200 - f},
                        {380 - c.inset, f, 380 - f, 200 - f}};
        for (const RECT& side : sides) {
            EXPECT_EQ(0, CountOther(frame, Back, side));
        }
        FreeCanvas(&frame);
    }
}

TEST_F(FrameTest, StatusTextWrapsAtWordsWithinANarrowWindow) {
    lstrcpynA(StatusText, "Error reading playlist file!", StatusTextSize);
    UseSize(120, 200);
    Canvas frame = Draw(false);
    Box ink = InkBox(frame, ActiveInk);
    Box oneLine = ReferenceInk(font, "Error", 0);
    EXPECT_GT(ink.bottom - ink.top, 2 * (oneLine.bottom - oneLine.top)) << "several lines";
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 110);
    FreeCanvas(&frame);
}

// Lines 10 pixels apart in a 16-pixel font: their ink covers every row, so whatever the strips
// do not cover shows text.
void UseDenseLines(int count) {
    std::vector<std::string> lines(count, "WWWWWWWWWWWWWWWWWWWWWWWWW");
    UseLyricLines(lines);
}

struct VerticalStripCase {
    int height;
    int border;
    int strip; // rows of each strip: a / 2 + s
};

TEST_F(FrameTest, VerticalEdgeStripsCoverTheTextWithTheBackground) {
    const VerticalStripCase cases[] = {{49, 0, 1},  {50, 0, 2},  {99, 0, 2},  {100, 0, 4},
                                       {199, 0, 4}, {200, 0, 8}, {200, 1, 11}};
    LineHeight = 10;
    for (const VerticalStripCase& c : cases) {
        UseSize(380, c.height);
        Settings.Border = c.border;
        UseDenseLines(c.height / 10 + 4);
        int a = c.border ? 6 : 0;
        ScrollState.ScrollOffset = c.height + 10 - a; // base = -10
        Canvas frame = Draw(false);
        int f = c.border ? 3 : 0; // columns and rows of the 3-D frame
        RECT top = {f, f, 380 - f, c.strip};
        RECT bottom = {f, c.height - c.strip, 380 - f, c.height - f};
        EXPECT_EQ(0, CountOther(frame, Back, top)) << "height " << c.height;
        EXPECT_EQ(0, CountOther(frame, Back, bottom)) << "height " << c.height;
        EXPECT_GT(CountColour(frame, InactiveInk, Band(c.strip, c.strip + 1)), 0)
            << "text reaches the row below the top strip, height " << c.height;
        EXPECT_GT(CountColour(frame, InactiveInk, Band(c.height - c.strip - 1, c.height - c.strip)),
                  0)
            << "text reaches the row above the bottom strip, height " << c.height;
        FreeCanvas(&frame);
    }
}

TEST_F(FrameTest, HorizontalEdgeStripsCoverTheTextWithTheBackground) {
    struct {
        int border;
        int left;  // the left strip's right edge
        int right; // the right strip's left edge
    } cases[] = {{0, 8, 372}, {1, 11, 366}};
    std::vector<std::string> lines(20, "WWWW");
    UseLyricLines(lines);
    std::vector<int> xs;
    for (int i = 0; i <= 20; ++i) {
        xs.push_back(30 * i); // overlapping entries: their ink covers every column
    }
    UseXOffsets(xs);
    for (const auto& c : cases) {
        Settings.Border = c.border;
        int a = c.border ? 6 : 0;
        ScrollState.ScrollOffset = 380 + 40 - a; // base = -40
        Canvas frame = Draw(true);
        int f = c.border ? 3 : 0;
        RECT left = {f, f, c.left, 200 - f};
        RECT right = {c.right, f, 380 - f, 200 - f};
        EXPECT_EQ(0, CountOther(frame, Back, left)) << "border " << c.border;
        EXPECT_EQ(0, CountOther(frame, Back, right)) << "border " << c.border;
        RECT justInsideLeft = {c.left, 0, c.left + 1, 200};
        RECT justInsideRight = {c.right - 1, 0, c.right, 200};
        EXPECT_GT(CountColour(frame, InactiveInk, justInsideLeft), 0) << "border " << c.border;
        EXPECT_GT(CountColour(frame, InactiveInk, justInsideRight), 0) << "border " << c.border;
        FreeCanvas(&frame);
    }
}

// The screen behind the window, as a pattern no text colour or background colour matches.
COLORREF Behind(int x, int y) {
    return RGB(x % 200, y % 200, 77);
}

TEST_F(FrameTest, TransparentFramesLieOverTheSnapshot) {
    Canvas snapshot = MakeCanvas(380, 200, Back);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 380; ++x) {
            SetPixel(snapshot.dc, x, y, Behind(x, y));
        }
    }
    DetachBitmap(&snapshot);
    DisplayState.BackgroundSnapshot = snapshot.bitmap;
    Settings.Transparent = 1;
    LineHeight = 10;
    UseDenseLines(24);
    std::vector<int> xs;
    for (int i = 0; i <= 24; ++i) {
        xs.push_back(30 * i);
    }
    UseXOffsets(xs);
    ScrollState.ScrollOffset = 210; // vertical base -10, horizontal base 170
    for (bool horizontal : {false, true}) {
        Canvas frame = Draw(horizontal);
        int mismatches = 0;
        int strayed = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 380; ++x) {
                bool inStrip = horizontal ? (x < 8 || x >= 372) : (y < 8 || y >= 192);
                COLORREF pixel = PixelAt(frame, x, y);
                if (pixel == Behind(x, y)) {
                    continue;
                }
                if (inStrip || pixel != InactiveInk) {
                    ++mismatches;
                } else {
                    ++strayed; // text over the snapshot
                }
            }
        }
        EXPECT_EQ(0, mismatches) << (horizontal ? "horizontal" : "vertical");
        EXPECT_GT(strayed, 0) << "the text is drawn over it";
        FreeCanvas(&frame);
    }
    DisplayState.BackgroundSnapshot = nullptr;
    FreeCanvas(&snapshot);
}

TEST_F(FrameTest, BorderDrawsTheRaisedFrameOnTheOuterPixels) {
    UseLyricLines({"Line"});
    ScrollState.ScrollOffset = 100;
    for (bool horizontal : {false, true}) {
        for (int border : {0, 1}) {
            Settings.Border = border;
            Canvas frame = Draw(horizontal);
            COLORREF light = border ? GetSysColor(COLOR_3DLIGHT) : Back;
            COLORREF dark = border ? GetSysColor(COLOR_3DDKSHADOW) : Back;
            EXPECT_EQ(light, PixelAt(frame, 0, 100)) << horizontal << border;
            EXPECT_EQ(light, PixelAt(frame, 190, 0)) << horizontal << border;
            EXPECT_EQ(dark, PixelAt(frame, 379, 100)) << horizontal << border;
            EXPECT_EQ(dark, PixelAt(frame, 190, 199)) << horizontal << border;
            FreeCanvas(&frame);
        }
    }
}

TEST_F(FrameTest, FrameBorderIsThreePixelsInsideTheRectangle) {
    Canvas canvas = MakeCanvas(60, 40, Back);
    RECT rect = {10, 10, 50, 30};
    DrawFrameBorder(canvas.dc, &rect);
    const struct {
        int x;
        COLORREF colour;
    } row[] = {
        {9, Back},
        {10, GetSysColor(COLOR_3DLIGHT)},
        {11, GetSysColor(COLOR_3DHILIGHT)},
        {12, GetSysColor(COLOR_BTNFACE)},
        {13, Back},
        {46, Back},
        {47, GetSysColor(COLOR_BTNFACE)},
        {48, GetSysColor(COLOR_3DSHADOW)},
        {49, GetSysColor(COLOR_3DDKSHADOW)},
        {50, Back},
    };
    for (const auto& cell : row) {
        EXPECT_EQ(cell.colour, PixelAt(canvas, cell.x, 20)) << "x " << cell.x;
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelAt(canvas, 30, 12));
    EXPECT_EQ(Back, PixelAt(canvas, 30, 13));
    FreeCanvas(&canvas);
}

TEST_F(FrameTest, WholeFrameReachesTheWindowWhateverTheBuffers) {
    UseLyricLines({"First", "Second"});
    ScrollState.ScrollOffset = 100;
    ScrollState.CurrentLine = 1;
    // A BackBuffer left smaller than the window by a resize in progress, and transparency on
    // before its first capture.
    HDC screen = GetDC(nullptr);
    DeleteObject(DisplayState.BackBuffer);
    DisplayState.BackBuffer = CreateCompatibleBitmap(screen, 100, 50);
    ReleaseDC(nullptr, screen);
    Settings.Transparent = 1;
    for (bool horizontal : {false, true}) {
        Canvas frame = Draw(horizontal);
        EXPECT_EQ(0, CountColour(frame, Untouched, Band(0, 200)));
        EXPECT_EQ(Back, PixelAt(frame, 370, 190));
        FreeCanvas(&frame);
    }
    Canvas frame = Draw(false);
    EXPECT_TRUE(InkAt(frame, ActiveInk, Band(0, 200), Expected("First", 8, 100)));
    FreeCanvas(&frame);
}

} // namespace
