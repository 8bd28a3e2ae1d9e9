// Frames drawn from what is kept must be the whole frame, pixel for pixel. Each scripted song
// is played twice through the same states: once drawing every frame whole (the reference), once
// as the render tick draws them; every frame of the second run must equal the first's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/drawing.h"
#include "display/frame.h"
#include "display/scroll.h"
#include "gdi_canvas.h"
#include "lyric_records.h"

namespace {

const COLORREF Untouched = RGB(255, 0, 255);

struct Song {
    const char* Name;
    int Width, Height;
    int Horizontal;
    int Border;
    int Alignment;
    const char* Face;
    int Size;
    bool Bold, Italic;
    int LineSpace;
    int Transparent;
};

// Nonsense lines with descenders, accents (cp1252) and a line repeated, so two entries share a
// picture.
const std::vector<std::string> Lines = {
    "Quilted pylons hum gently",
    "Every jar of grey fog",
    "",
    "Brisk \xC9mile juggles yoghurt",
    "Under the wax Qj lamp",
    "Every jar of grey fog",
    "Zephyrs gulp the \xC5ngstr\xF6m tide",
    "",
    "",
    "Knotted yarn, plush and pale",
    "Mop the jolly gyre",
    "Wavy quills of fjord ink",
    "Pigeons vex the quay",
    "Ghostly jugs in a row",
    "Thimble, trundle, yawp",
    "Last of the gauzy tunes",
};

const int Frames = 300;

enum Event {
    None,
    Paint,
    Resize,
    FontChange,
    ActiveColour,
    InactiveColour,
    BackgroundColour,
    BorderToggle,
    TextInPlace,
    StatusOn,
    StatusOff,
    NewSnapshot,
    Seek,
    ModeSwitch,
};

Event EventAt(int step) {
    switch (step) {
    case 40:
        return Paint;
    case 60:
        return Resize;
    case 90:
        return FontChange;
    case 100:
        return Seek;
    case 120:
        return ActiveColour;
    case 140:
        return InactiveColour;
    case 150:
        return BackgroundColour;
    case 170:
        return BorderToggle;
    case 190:
        return TextInPlace;
    case 210:
        return StatusOn;
    case 215:
        return StatusOff;
    case 230:
        return NewSnapshot;
    case 250:
        return ModeSwitch;
    case 275:
        return Resize;
    default:
        return None;
    }
}

// A snapshot that differs under every pixel of a line: stripes and a ramp.
void PaintSnapshot(int width, int height, int seed) {
    ReplaceBackgroundSnapshot(width, height);
    EnterDrawingLock();
    HDC dc = SnapshotContext();
    for (int x = 0; x < width; x += 3) {
        HBRUSH brush = CreateSolidBrush(RGB((x * 7 + seed) & 255, (x * 3) & 255, 90 + seed));
        RECT stripe = {x, 0, x + 3, height};
        FillRect(dc, &stripe, brush);
        DeleteObject(brush);
    }
    for (int y = 0; y < height; y += 5) {
        HBRUSH brush = CreateSolidBrush(RGB(10, (y * 5 + seed) & 255, 200));
        RECT band = {(y * 2) % width, y, (y * 2) % width + 40, y + 2};
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    LeaveDrawingLock();
}

class KeptFrameTest : public ::testing::TestWithParam<Song> {
protected:
    void SetUp() override { SaveRecords(&saved); }
    void TearDown() override {
        ReleaseDrawingObjects();
        RestoreRecords(saved);
    }

    void UseFont(int size) {
        const Song& song = GetParam();
        LyricFontRequest request = {size, song.Bold, song.Italic, 0, song.Face};
        HFONT font = CreateLyricFont(request);
        HBRUSH brush = CreateSolidBrush(Settings.Background);
        ReplaceFontAndBrush(font, brush, MeasureLineHeight(font, Settings.LineSpace));
    }

    void UseSize(int width, int height) {
        Settings.Screen_w = width;
        Settings.Screen_h = height;
        ReplaceBackBuffer(width, height);
        if (Settings.Transparent) {
            PaintSnapshot(width, height, 0);
        }
        if (Settings.ScrollMode) {
            MeasureRibbon();
        }
    }

    // The state of a song at its start.
    void Begin() {
        const Song& song = GetParam();
        ReleaseDrawingObjects();
        UseLyricLines(Lines);
        text = std::string(LyricTimeline.Text, 0, lengthOfText());
        LyricTimeline.Text = &text[0];
        Settings.ScrollMode = song.Horizontal;
        Settings.Border = song.Border;
        Settings.Alignment = song.Alignment;
        Settings.LineSpace = song.LineSpace;
        Settings.Transparent = song.Transparent;
        Settings.Background = RGB(20, 40, 60);
        Settings.Active = RGB(250, 220, 30);
        Settings.Inactive = RGB(140, 200, 255);
        if (std::string(song.Name) == "FaintInkTightLines") {
            // Ink a shade off the background: the faintest fringes still count as touched.
            Settings.Active = RGB(24, 44, 63);
            Settings.Inactive = RGB(18, 37, 61);
        }
        StatusText[0] = '\0';
        ScrollState = ScrollStateRecord{};
        UseFont(song.Size);
        UseSize(song.Width, song.Height);
    }

    int lengthOfText() {
        int total = 0;
        for (const std::string& line : Lines) {
            total += static_cast<int>(line.size());
        }
        return total;
    }

    // Everything that happens at `step` before its frame, the same in both plays.
    void Step(int step) {
        const Song& song = GetParam();
        int speed = Settings.ScrollMode ? 7 : 2;
        ScrollState.ScrollOffset += speed;
        ScrollState.CurrentLine = 1 + (step / 16) % LyricTimeline.Count;
        switch (EventAt(step)) {
        case Paint:
            RequestWholeFrame();
            break;
        case Resize:
            UseSize(Settings.Screen_w - 30, Settings.Screen_h + 24);
            break;
        case FontChange:
            UseFont(song.Size + 3);
            if (Settings.ScrollMode) {
                MeasureRibbon();
            }
            break;
        case Seek:
            ScrollState.ScrollOffset -= 150;
            break;
        case ActiveColour:
            Settings.Active = RGB(255, 255, 255);
            break;
        case InactiveColour:
            Settings.Inactive = RGB(90, 90, 120);
            break;
        case BackgroundColour:
            Settings.Background = RGB(230, 225, 200);
            ReplaceFontAndBrush(DisplayState.LyricFont, CreateSolidBrush(Settings.Background),
                                LineHeight);
            break;
        case BorderToggle:
            Settings.Border = Settings.Border ? 0 : 1;
            break;
        case TextInPlace: {
            // The line in the middle of the window, same length, other letters.
            int middle = ScrollState.CurrentLine > 0 ? ScrollState.CurrentLine - 1 : 0;
            for (int i = middle; i < LyricTimeline.Count; ++i) {
                const LyricEntry& entry = LyricTimeline.Entries[i];
                if (entry.TextLength > 3) {
                    text[entry.TextOffset + 1] = 'W';
                    text[entry.TextOffset + 2] = 'y';
                    break;
                }
            }
            break;
        }
        case StatusOn:
            lstrcpynA(StatusText, "No lyric found for this quaint song", StatusTextSize);
            break;
        case StatusOff:
            StatusText[0] = '\0';
            break;
        case NewSnapshot:
            if (Settings.Transparent) {
                PaintSnapshot(Settings.Screen_w, Settings.Screen_h, 77);
            }
            break;
        case ModeSwitch:
            Settings.ScrollMode = Settings.ScrollMode ? 0 : 1;
            ScrollState.ScrollOffset = 40;
            if (Settings.ScrollMode) {
                MeasureRibbon();
            }
            break;
        case None:
            break;
        }
    }

    // The frame of this step into a fresh target the window's size.
    std::vector<DWORD> Frame(bool whole) {
        Canvas target = MakeCanvas(Settings.Screen_w, Settings.Screen_h, Untouched);
        if (whole) {
            DrawWholeFrame(target.dc, Settings.ScrollMode != 0);
        } else {
            DrawScrollModeFrame(target.dc);
        }
        GdiFlush();
        std::vector<DWORD> pixels(target.bits, target.bits + target.width * target.height);
        pixels.push_back(static_cast<DWORD>(target.width)); // the size is part of the frame
        FreeCanvas(&target);
        return pixels;
    }

    SavedRecords saved;
    std::string text;
};

std::string FirstDifference(const std::vector<DWORD>& want, const std::vector<DWORD>& got) {
    if (want.size() != got.size() || want.back() != got.back()) {
        return "frame sizes differ";
    }
    int width = static_cast<int>(want.back());
    for (size_t i = 0; i + 1 < want.size(); ++i) {
        if (want[i] != got[i]) {
            char text[120];
            wsprintfA(text, "pixel (%d, %d): whole %06lx, drawn %06lx", static_cast<int>(i) % width,
                      static_cast<int>(i) / width, want[i] & 0xFFFFFF, got[i] & 0xFFFFFF);
            return text;
        }
    }
    return "";
}

TEST_P(KeptFrameTest, EveryFrameEqualsTheWholeFrame) {
    std::vector<std::vector<DWORD>> reference;
    Begin();
    for (int step = 0; step < Frames; ++step) {
        Step(step);
        reference.push_back(Frame(true));
    }
    Begin();
    int kept = 0, edgesKept = 0;
    for (int step = 0; step < Frames; ++step) {
        Step(step);
        std::vector<DWORD> drawn = Frame(false);
        std::string difference = FirstDifference(reference[step], drawn);
        ASSERT_EQ(difference, "") << "step " << step << " (event " << EventAt(step) << ")";
        kept += LastFrameRedraw().Kept ? 1 : 0;
        edgesKept += LastFrameRedraw().Kept && LastFrameRedraw().EdgesKept ? 1 : 0;
    }
    // Not a whole frame in disguise: lines that do not overlap are copied, edges kept. Lines
    // that overlap are drawn whole until the switch to the ribbon, where they stand apart.
    if (GetParam().LineSpace >= 0) {
        EXPECT_GT(kept, Frames * 9 / 10);
        EXPECT_GT(edgesKept, Frames * 8 / 10);
    } else {
        EXPECT_LT(kept, Frames - 240) << "overlapping lines are drawn whole";
    }
}

const Song Songs[] = {
    {"VerticalLeft", 380, 200, 0, 0, 0, "Arial", 14, true, false, 1, 0},
    {"VerticalCentreBorder", 380, 200, 0, 1, 1, "Arial", 14, false, false, 2, 0},
    {"VerticalRightItalic", 300, 160, 0, 1, 2, "Arial", 16, false, true, 0, 0},
    {"SerifBoldItalic", 360, 220, 0, 0, 1, "Times New Roman", 18, true, true, 1, 0},
    {"OverlappingLines", 380, 200, 0, 1, 0, "Arial", 16, true, false, -9, 0},
    {"Horizontal", 380, 120, 1, 0, 0, "Arial", 14, true, false, 1, 0},
    {"HorizontalBorderItalic", 340, 90, 1, 1, 0, "Times New Roman", 20, false, true, 3, 0},
    {"TransparentVertical", 380, 200, 0, 1, 1, "Arial", 14, true, false, 1, 1},
    {"TransparentHorizontal", 380, 120, 1, 0, 0, "Arial", 15, false, true, 1, 1},
    {"FaintInkTightLines", 380, 200, 0, 0, 1, "Arial", 15, false, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Songs, KeptFrameTest, ::testing::ValuesIn(Songs),
                         [](const ::testing::TestParamInfo<Song>& info) {
                             return std::string(info.param.Name);
                         });

// The comparison itself: one line moved by one pixel in an otherwise equal frame is found.
TEST(KeptFrameComparison, FindsALineShiftedByOnePixel) {
    SavedRecords saved;
    SaveRecords(&saved);
    UseLyricLines(Lines);
    Settings.ScrollMode = 0;
    Settings.Border = 0;
    Settings.Transparent = 0;
    Settings.Alignment = 0;
    Settings.LineSpace = 1;
    Settings.Screen_w = 380;
    Settings.Screen_h = 200;
    StatusText[0] = '\0';
    LyricFontRequest request = {14, true, false, 0, "Arial"};
    HFONT font = CreateLyricFont(request);
    Settings.Active = RGB(250, 220, 30);
    Settings.Inactive = RGB(140, 200, 255);
    ReplaceFontAndBrush(font, CreateSolidBrush(RGB(20, 40, 60)), MeasureLineHeight(font, 1));
    ReplaceBackBuffer(380, 200);
    ScrollState.ScrollOffset = 150;
    ScrollState.CurrentLine = 3;
    Canvas whole = MakeCanvas(380, 200, Untouched);
    DrawWholeFrame(whole.dc, false);
    DrawScrollModeFrame(whole.dc); // a first kept frame: the pictures are drawn
    Canvas kept = MakeCanvas(380, 200, Untouched);
    DrawScrollModeFrame(kept.dc);
    ASSERT_TRUE(LastFrameRedraw().Kept);
    ASSERT_GT(LastFrameRedraw().CopyCount, 2);
    GdiFlush();
    std::vector<DWORD> want(whole.bits, whole.bits + 380 * 200);
    want.push_back(380);
    std::vector<DWORD> got(kept.bits, kept.bits + 380 * 200);
    got.push_back(380);
    EXPECT_EQ(FirstDifference(want, got), "");
    // The glyphs are antialiased: their edges blend ink and background, which is why lines are
    // copied as pictures and never through a mask.
    int blended = 0;
    for (size_t i = 0; i + 1 < want.size(); ++i) {
        DWORD p = want[i] & 0xFFFFFF;
        blended += p != 0x14283C && p != 0xFADC1E && p != 0x8CC8FF ? 1 : 0;
    }
    EXPECT_GT(blended, 100);
    // The second line copy one row lower, as a copy from the wrong row would put it.
    RECT line = LastFrameRedraw().Copies[1];
    for (int y = line.bottom - 1; y > line.top; --y) {
        for (int x = line.left; x < line.right; ++x) {
            got[y * 380 + x] = got[(y - 1) * 380 + x];
        }
    }
    EXPECT_NE(FirstDifference(want, got), "");
    FreeCanvas(&whole);
    FreeCanvas(&kept);
    ReleaseDrawingObjects();
    RestoreRecords(saved);
}

} // namespace
