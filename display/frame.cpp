#include "display/frame.h"

#include "display/drawing.h"
#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

enum FrameMode { VerticalMode, HorizontalMode };

// One frame's composition: where it is drawn and where its background comes from.
struct Composition {
    HDC compose;
    HDC snapshot;
    bool fromSnapshot; // Transparent on and a snapshot that covers the frame
    int width;         // W
    int height;        // H
    int allowance;     // a: 6 with Border, else 0
};

// Coordinates handed to GDI stay within +-2^30; anything that far out is off the window anyway.
const long long CoordinateLimit = 1LL << 30;

int Coordinate(long long value) {
    if (value > CoordinateLimit) {
        return static_cast<int>(CoordinateLimit);
    }
    if (value < -CoordinateLimit) {
        return static_cast<int>(-CoordinateLimit);
    }
    return static_cast<int>(value);
}

bool BitmapCovers(HBITMAP bitmap, int width, int height) {
    BITMAP info;
    if (!bitmap || GetObjectA(bitmap, sizeof info, &info) == 0) {
        return false;
    }
    return info.bmWidth >= width && info.bmHeight >= height;
}

// Entries the loops may visit: the horizontal rule reads X(i + 1), so the slot after the last
// visited entry must lie inside the table whatever Count a failed parse left.
int DrawableCount() {
    int n = LyricTimeline.Count;
    if (n < 0) {
        return 0;
    }
    return n > LyricEntrySlots - 1 ? LyricEntrySlots - 1 : n;
}

void RefreshBackground(const Composition& c, const RECT& area) {
    if (c.fromSnapshot) {
        BitBlt(c.compose, area.left, area.top, area.right - area.left, area.bottom - area.top,
               c.snapshot, area.left, area.top, SRCCOPY);
    } else {
        FillRect(c.compose, &area, DisplayState.BackgroundBrush);
    }
}

int Allowance() {
    return Settings.Border ? 6 : 0;
}

// A hand-edited file's alignment out of range draws left-aligned.
int VerticalAlignment() {
    int alignment = Settings.Alignment;
    return alignment < 0 || alignment >= TextAlignCount ? 0 : alignment;
}

void DrawPlacedEntry(int entry, int x, int y, void* context) {
    DrawEntry(*static_cast<HDC*>(context), entry, x, y);
}

void DrawStatus(const Composition& c, FrameMode mode) {
    SetBkMode(c.compose, TRANSPARENT);
    SetTextAlign(c.compose, 0);
    SetTextColor(c.compose, Settings.Active);
    int inset;
    if (mode == VerticalMode) {
        inset = Settings.Border ? 13 : 10;
    } else {
        inset = Settings.Border ? 4 : 1;
    }
    RECT area = {inset, inset, c.width - inset, c.height - inset};
    // The length is taken within the buffer, so an unterminated text cannot be overrun.
    int length = 0;
    while (length < StatusTextSize && StatusText[length] != '\0') {
        ++length;
    }
    DrawTextA(c.compose, StatusText, length, &area, DT_WORDBREAK);
}

void DrawVerticalLyric(const Composition& c) {
    SetBkMode(c.compose, TRANSPARENT);
    SetTextAlign(c.compose, TextAlignTable[VerticalAlignment()]);
    HDC compose = c.compose;
    LayOutVerticalEntries(c.width, c.height, DrawPlacedEntry, &compose);
    int a = c.allowance;
    int strip = 8;
    if (c.height < 50) {
        strip = 1;
    } else if (c.height < 100) {
        strip = 2;
    } else if (c.height < 200) {
        strip = 4;
    }
    RECT top = {0, 0, c.width, a / 2 + strip};
    RECT bottom = {0, c.height - a / 2 - strip, c.width, c.height};
    RefreshBackground(c, top);
    RefreshBackground(c, bottom);
}

void DrawHorizontalLyric(const Composition& c) {
    SetBkMode(c.compose, TRANSPARENT);
    SetTextAlign(c.compose, 0);
    HDC compose = c.compose;
    LayOutHorizontalEntries(c.width, c.height, DrawPlacedEntry, &compose);
    int a = c.allowance;
    RECT left = {0, 0, a / 2 + 8, c.height};
    RECT right = {c.width - a - 8, 0, c.width, c.height};
    RefreshBackground(c, left);
    RefreshBackground(c, right);
}

void ComposeFrame(HDC target, FrameMode mode) {
    // The frame has the stored window size even while the real size differs for a moment (a
    // move not yet recorded): the next recorded change puts them back in step.
    int width = Settings.Screen_w;
    int height = Settings.Screen_h;
    if (width <= 0 || height <= 0) {
        return; // a hidden window: nothing to show
    }
    Composition c;
    c.width = width;
    c.height = height;
    c.allowance = Allowance();

    EnterDrawingLock(); // the objects and the kept contexts must outlive this frame's use
    c.compose = BackBufferContext();
    // BackBuffer normally has the frame's size; while a resize has not reached it yet (or it
    // could not be made) the frame is composed in a bitmap of its own, selected into the kept
    // context only for this frame, so the window always gets a whole frame.
    HBITMAP ownCanvas = nullptr;
    HGDIOBJ keptBitmap = nullptr;
    if (c.compose && !BitmapCovers(DisplayState.BackBuffer, width, height)) {
        ownCanvas = CreateFrameBitmap(width, height);
        keptBitmap = ownCanvas ? SelectObject(c.compose, ownCanvas) : nullptr;
        if (keptBitmap == nullptr) {
            c.compose = nullptr;
        }
    }
    // A snapshot that is missing or smaller than the frame would leave parts of the background
    // undefined; the background colour stands in for it until the next capture.
    bool snapshotCovers =
        Settings.Transparent && BitmapCovers(DisplayState.BackgroundSnapshot, width, height);
    c.snapshot = snapshotCovers ? SnapshotContext() : nullptr;
    c.fromSnapshot = c.snapshot != nullptr;

    if (c.compose) {
        RECT frame = {0, 0, width, height};
        RefreshBackground(c, frame);
        if (StatusText[0] != '\0') {
            DrawStatus(c, mode);
        } else if (mode == VerticalMode) {
            DrawVerticalLyric(c);
        } else {
            DrawHorizontalLyric(c);
        }
        if (Settings.Border) {
            DrawFrameBorder(c.compose, &frame);
        }
        BitBlt(target, 0, 0, width, height, c.compose, 0, 0, SRCCOPY);
    }
    if (keptBitmap) {
        SelectObject(c.compose, keptBitmap);
    }
    LeaveDrawingLock();
    if (ownCanvas) {
        DeleteObject(ownCanvas);
    }
}

} // namespace

void DrawVerticalFrame(HDC target) {
    ComposeFrame(target, VerticalMode);
}

void DrawHorizontalFrame(HDC target) {
    ComposeFrame(target, HorizontalMode);
}

void DrawScrollModeFrame(HDC target) {
    ComposeFrame(target, Settings.ScrollMode ? HorizontalMode : VerticalMode);
}

FrameDrawer DrawFrame = DrawScrollModeFrame;

void DrawEntry(HDC dc, int i, int x, int y) {
    const LyricEntry& entry = LyricTimeline.Entries[i];
    if (!LyricTimeline.Text || entry.TextLength <= 0 || entry.TextOffset < 0) {
        return;
    }
    bool active = ScrollState.CurrentLine - i == 1;
    SetTextColor(dc, active ? Settings.Active : Settings.Inactive);
    TextOutA(dc, x, y, LyricTimeline.Text + entry.TextOffset, entry.TextLength);
}

void LayOutVerticalEntries(int width, int height, EntryPlacer place, void* context) {
    int a = Allowance();
    int alignment = VerticalAlignment();
    int x = a + 8;
    if (alignment == 1) {
        x = (width - a) / 2;
    } else if (alignment == 2) {
        x = width - a - 8;
    }
    long long lineHeight = LineHeight;
    long long base = static_cast<long long>(height) - ScrollState.ScrollOffset - a;
    int n = DrawableCount();
    for (int i = 0; i < n; ++i) {
        long long y = i * lineHeight + base;
        if (y + lineHeight < 0) {
            continue; // above the window
        }
        if (y > height) {
            break; // this and every later entry lie below the window
        }
        place(i, x, Coordinate(y), context);
    }
}

void LayOutHorizontalEntries(int width, int height, EntryPlacer place, void* context) {
    int a = Allowance();
    int y = Coordinate((static_cast<long long>(Settings.LineSpace) - LineHeight) / 2 + height / 2);
    const LyricEntry* entries = LyricTimeline.Entries;
    long long base = static_cast<long long>(width) - ScrollState.ScrollOffset - a;
    int n = DrawableCount();
    for (int i = 0; i < n; ++i) {
        long long x = entries[i].XOffset + base;
        if (x < 0 && entries[i + 1].XOffset + base < 0) {
            continue; // ends before the left edge
        }
        if (x > width) {
            break;
        }
        place(i, Coordinate(x), y, context);
    }
}

void DrawFrameBorder(HDC context, const RECT* rect) {
    if (!rect) {
        return;
    }
    RECT edge = *rect;
    DrawEdge(context, &edge, EDGE_RAISED, BF_RECT);
    InflateRect(&edge, -2, -2);
    FrameRect(context, &edge, GetSysColorBrush(COLOR_BTNFACE));
}
