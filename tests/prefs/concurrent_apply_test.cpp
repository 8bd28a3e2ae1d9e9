// The General page's apply replaces the lyric font, brush and line height while the vis thread
// may be drawing a frame with them. A stand-in for that thread draws under the drawing lock
// as fast as it can while the dialog applies over and over; every frame must find live
// objects and a line height that belongs to the font it found.
#include "tests/prefs/fixture.h"
#include "display/drawing.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

// Each font size the test applies comes with a line space of its own, so a line height can
// be traced back to the font it was measured for.
int SpaceForSize(int size) {
    return (size - 8) * 3;
}

struct FrameDrawer {
    volatile LONG Stop;
    HANDLE FirstFrame;
    volatile LONG Frames;
    volatile LONG Faults;
};

bool DrawOneFrame(HDC dc) {
    HFONT font = DisplayState.LyricFont;
    HBRUSH brush = DisplayState.BackgroundBrush;
    LOGFONTA made = {};
    if (GetObjectType(font) != OBJ_FONT || GetObjectType(brush) != OBJ_BRUSH ||
        GetObjectA(font, sizeof made, &made) == 0) {
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "Wuno", 4, &extent);
    RECT spot = {0, 0, 1, 1};
    FillRect(dc, &spot, brush);
    SelectObject(dc, previous);
    return LineHeight == SpaceForSize(-made.lfHeight) + extent.cy;
}

DWORD WINAPI DrawFrames(void* argument) {
    FrameDrawer* drawer = static_cast<FrameDrawer*>(argument);
    while (!drawer->Stop) {
        HDC screen = GetDC(nullptr);
        EnterDrawingLock();
        bool sound = DrawOneFrame(screen);
        LeaveDrawingLock();
        ReleaseDC(nullptr, screen);
        if (!sound) {
            InterlockedIncrement(&drawer->Faults);
        }
        if (InterlockedIncrement(&drawer->Frames) == 1) {
            SetEvent(drawer->FirstFrame);
        }
    }
    return 0;
}

} // namespace

TEST_F(PreferencesTest, ApplyNeverPullsTheFontOrBrushFromUnderAFrameBeingDrawn) {
    Settings.FontSize = 14;
    Settings.LineSpace = SpaceForSize(14);
    DisplayState.LyricFont = CreateFontA(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    DisplayState.BackgroundBrush = CreateSolidBrush(0);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, DisplayState.LyricFont);
    SIZE extent = {};
    GetTextExtentPoint32A(screen, "Wuno", 4, &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    LineHeight = Settings.LineSpace + extent.cy;

    FrameDrawer drawer = {0, CreateEventA(nullptr, TRUE, FALSE, nullptr), 0, 0};
    HANDLE thread = CreateThread(nullptr, 0, DrawFrames, &drawer, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(drawer.FirstFrame, 20000));
    Open();
    HWND page = Page(IDC_LANGUAGE);
    for (int size = 8; size <= 36; ++size) {
        TypeInto(page, IDC_FONT_SIZE, std::to_string(size).c_str());
        TypeInto(page, IDC_LINE_SPACE, std::to_string(SpaceForSize(size)).c_str());
        Press(IDC_APPLY);
    }
    Press(IDCANCEL);
    InterlockedExchange(&drawer.Stop, 1);
    WaitForSingleObject(thread, 20000);
    CloseHandle(thread);
    CloseHandle(drawer.FirstFrame);
    EXPECT_EQ(36, Settings.FontSize);
    EXPECT_GT(drawer.Frames, 1);
    EXPECT_EQ(0, drawer.Faults) << "of " << drawer.Frames << " frames";
}
