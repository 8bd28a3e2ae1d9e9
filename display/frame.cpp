#include "display/frame.h"

#include <cstring>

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

// The x every vertical entry is drawn at, by the alignment.
int VerticalTextX(int width) {
    int a = Allowance();
    int alignment = VerticalAlignment();
    if (alignment == 1) {
        return (width - a) / 2;
    }
    return alignment == 2 ? width - a - 8 : a + 8;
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

// The two edge strips of a lyric frame of the mode: top and bottom (vertical) or left and right
// (horizontal). Whatever text reaches into them is covered by the background.
void EdgeStrips(FrameMode mode, int width, int height, int a, RECT* first, RECT* second) {
    if (mode == HorizontalMode) {
        *first = {0, 0, a / 2 + 8, height};
        *second = {width - a - 8, 0, width, height};
        return;
    }
    int strip = 8;
    if (height < 50) {
        strip = 1;
    } else if (height < 100) {
        strip = 2;
    } else if (height < 200) {
        strip = 4;
    }
    *first = {0, 0, width, a / 2 + strip};
    *second = {0, height - a / 2 - strip, width, height};
}

// Where a lyric frame's text shows: between the strips and inside the border, which covers
// the a / 2 pixels all round with its own colours whatever lies below. Nothing a frame draws
// outside it survives the strips and the border.
RECT MovingArea(FrameMode mode, int width, int height, int a) {
    RECT first, second;
    EdgeStrips(mode, width, height, a, &first, &second);
    if (mode == HorizontalMode) {
        return {first.right, a / 2, second.left, height - a / 2};
    }
    return {a / 2, first.bottom, width - a / 2, second.top};
}

UINT ModeAlignment(FrameMode mode) {
    return mode == VerticalMode ? TextAlignTable[VerticalAlignment()] : TextAlignTable[0];
}

void RefreshStrips(const Composition& c, FrameMode mode) {
    RECT first, second;
    EdgeStrips(mode, c.width, c.height, c.allowance, &first, &second);
    RefreshBackground(c, first);
    RefreshBackground(c, second);
}

void DrawLyric(const Composition& c, FrameMode mode) {
    SetBkMode(c.compose, TRANSPARENT);
    SetTextAlign(c.compose, ModeAlignment(mode));
    HDC compose = c.compose;
    (mode == VerticalMode ? LayOutVerticalEntries
                          : LayOutHorizontalEntries)(c.width, c.height, DrawPlacedEntry, &compose);
    RefreshStrips(c, mode);
}

// ---------------------------------------------------------------- what frames keep
//
// A frame drawn whole leaves in BackBuffer its edges (the strips and the border, which depend
// only on the sizes, the mode, the border, the background and the system's colours) and the
// text between them. The next frame keeps the edges while nothing that shapes them changed,
// refreshes only the area the text leaves or enters, and copies each line from a picture of
// it kept in the line cache, drawn once per text and colour over the background brush. With
// transparency the background differs under every line, so lines are drawn anew over the
// snapshot, but still only inside the area they touch.

const int SlotTextLimit = 256; // a longer line is not kept: its frames are drawn whole
const int MaxSlots = KeptLineLimit;
const int SpareSlots = 4; // beyond the lines in view: a line's other colour stays kept
const long long LineCacheByteLimit = 8LL << 20;
const int SlotWidthStep = 64;
const int MaxSlotWidth = 4096; // a wider horizontal line is not kept

// One kept line picture: band i + 1 of the line cache (band 0 is the scratch band).
struct LineSlot {
    bool Filled;
    bool Active;
    int Length;
    char Text[SlotTextLimit];
    RECT Touch; // what the text touches, from the point it is drawn at; empty when nothing
    unsigned LastUse;
};

// What every kept picture was drawn with; when any of it changes they are all drawn anew.
struct LineLook {
    FrameMode Mode;
    HFONT Font;
    HBRUSH Brush;
    unsigned ObjectChanges;
    unsigned LineCacheLoss;
    COLORREF Active;
    COLORREF Inactive;
    UINT Align;
    int OriginX;    // where a text is drawn in its band: the frame's x (vertical), or a margin
    int Margin;     // rows above and below the text cell in each band
    int SlotWidth;  // the frame's width (vertical), or the widest line so far with its margins
    int SlotHeight; // the text cell and a margin above and below
    int SlotCount;  // bands besides the scratch band
};

struct LineCacheRecord {
    bool Ready;
    LineLook Look;
    unsigned Clock; // moves on once per frame; a slot used in this frame is not given away
    LineSlot Slots[MaxSlots];
};
LineCacheRecord KeptLines;

// What shapes the edges a frame leaves in BackBuffer. The border's system colours are not
// asked each frame: a change of them reaches the lyric window, which asks for a whole frame.
struct EdgeLook {
    FrameMode Mode;
    int Width;
    int Height;
    int Border;
    int Transparent; // the setting: a snapshot may still be missing
    bool FromSnapshot;
    HBITMAP BackBuffer;
    HBITMAP Snapshot;
    HBRUSH Brush;
    unsigned BufferWrites;
    unsigned ObjectChanges;
};

struct KeptFrameRecord {
    bool EdgesKept; // BackBuffer holds the edges of Edges and, inside the moving area, ...
    EdgeLook Edges;
    RECT TextArea; // ... the background, with text only inside this rectangle
    volatile LONG WholeAsked;
};
KeptFrameRecord KeptFrame;
FrameRedraw LastRedraw;

EdgeLook EdgesNow(FrameMode mode, int width, int height, bool fromSnapshot) {
    EdgeLook look = {};
    look.Mode = mode;
    look.Width = width;
    look.Height = height;
    look.Border = Settings.Border ? 1 : 0;
    look.Transparent = Settings.Transparent ? 1 : 0;
    look.FromSnapshot = fromSnapshot;
    look.BackBuffer = DisplayState.BackBuffer;
    look.Snapshot = fromSnapshot ? DisplayState.BackgroundSnapshot : nullptr;
    look.Brush = fromSnapshot ? nullptr : DisplayState.BackgroundBrush;
    look.BufferWrites = DrawingChanges.BufferWrites;
    look.ObjectChanges = DrawingChanges.ObjectChanges;
    return look;
}

bool SameEdges(const EdgeLook& a, const EdgeLook& b) {
    return a.Mode == b.Mode && a.Width == b.Width && a.Height == b.Height && a.Border == b.Border &&
           a.Transparent == b.Transparent && a.FromSnapshot == b.FromSnapshot &&
           a.BackBuffer == b.BackBuffer && a.Snapshot == b.Snapshot && a.Brush == b.Brush &&
           a.BufferWrites == b.BufferWrites && a.ObjectChanges == b.ObjectChanges;
}

// What a whole frame leaves: a lyric frame in BackBuffer keeps its edges for the next one,
// with text anywhere in the moving area; a status text or a canvas of its own keeps nothing.
void RememberWholeFrame(FrameMode mode, int width, int height, bool lyric, bool inBackBuffer,
                        bool fromSnapshot) {
    KeptFrame.EdgesKept = lyric && inBackBuffer;
    KeptFrame.Edges = EdgesNow(mode, width, height, fromSnapshot);
    KeptFrame.TextArea = MovingArea(mode, width, height, Allowance());
    InterlockedExchange(&KeptFrame.WholeAsked, 0); // what a paint asked for is done
    LastRedraw = FrameRedraw{};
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
        } else {
            DrawLyric(c, mode);
        }
        if (Settings.Border) {
            DrawFrameBorder(c.compose, &frame);
        }
        BitBlt(target, 0, 0, width, height, c.compose, 0, 0, SRCCOPY);
    }
    RememberWholeFrame(mode, width, height, c.compose && StatusText[0] == '\0',
                       ownCanvas == nullptr, c.fromSnapshot);
    if (keptBitmap) {
        SelectObject(c.compose, keptBitmap);
    }
    LeaveDrawingLock();
    if (ownCanvas) {
        DeleteObject(ownCanvas);
    }
}

// ---------------------------------------------------------------- frames from kept pictures

// Entry i's text, or null when it has none (the frame draws nothing for it).
const char* EntryText(int i, int* length) {
    const LyricEntry& entry = LyricTimeline.Entries[i];
    if (!LyricTimeline.Text || entry.TextLength <= 0 || entry.TextOffset < 0) {
        return nullptr;
    }
    *length = entry.TextLength;
    return LyricTimeline.Text + entry.TextOffset;
}

bool IsActive(int i) {
    return ScrollState.CurrentLine - i == 1;
}

struct PlacedLine {
    int Entry;
    int X, Y;
    int Slot;
    RECT Touch; // in the frame, within the moving area; empty when nothing of it shows there
};

struct Placement {
    PlacedLine Lines[MaxSlots];
    int Count;
    bool Overflow;
};
Placement Placed; // the frame's lines in view; too large for a stack the host may keep small

void Place(int entry, int x, int y, void* context) {
    Placement* placed = static_cast<Placement*>(context);
    int length = 0;
    if (EntryText(entry, &length) == nullptr) {
        return;
    }
    if (placed->Count == MaxSlots) {
        placed->Overflow = true;
        return;
    }
    placed->Lines[placed->Count++] = {entry, x, y, -1, {0, 0, 0, 0}};
}

bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) {
        return b;
    }
    if (Empty(b)) {
        return a;
    }
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The look the kept pictures need now, apart from the slot sizes.
LineLook WantedLook(FrameMode mode, int width) {
    LineLook look = KeptLines.Look;
    look.Mode = mode;
    look.Font = DisplayState.LyricFont;
    look.Brush = DisplayState.BackgroundBrush;
    look.ObjectChanges = DrawingChanges.ObjectChanges;
    look.Active = Settings.Active;
    look.Inactive = Settings.Inactive;
    look.Align = ModeAlignment(mode);
    if (mode == VerticalMode) {
        look.OriginX = VerticalTextX(width);
        look.SlotWidth = width; // each band a row of the window, the text at its own x
    }
    return look;
}

bool SameLines(const LineLook& a, const LineLook& b) {
    return a.Mode == b.Mode && a.Font == b.Font && a.Brush == b.Brush &&
           a.ObjectChanges == b.ObjectChanges && a.LineCacheLoss == b.LineCacheLoss &&
           a.Active == b.Active && a.Inactive == b.Inactive && a.Align == b.Align &&
           a.OriginX == b.OriginX && a.SlotWidth == b.SlotWidth;
}

// Empties every slot and gives the cache the look's sizes; false when it cannot be had.
bool MakeLineCache(LineLook look, LineCacheView* cache) {
    long long bytes = 4LL * look.SlotWidth * look.SlotHeight * (look.SlotCount + 1);
    KeptLines.Ready = false;
    if (look.SlotWidth <= 0 || look.SlotHeight <= 0 || bytes > LineCacheByteLimit) {
        return false;
    }
    *cache = LineCache(look.SlotWidth, look.SlotHeight * (look.SlotCount + 1));
    if (cache->Context == nullptr) {
        return false;
    }
    for (LineSlot& slot : KeptLines.Slots) {
        slot.Filled = false;
    }
    look.LineCacheLoss = DrawingChanges.LineCacheLoss;
    KeptLines.Look = look;
    KeptLines.Ready = true;
    return true;
}

// Draws `text` into `band` clipped to it, in `colour`, over `brush`.
void DrawInBand(const LineCacheView& cache, int band, HBRUSH brush, COLORREF colour,
                const char* text, int length) {
    const LineLook& look = KeptLines.Look;
    RECT area = {0, band * look.SlotHeight, look.SlotWidth, (band + 1) * look.SlotHeight};
    FillRect(cache.Context, &area, brush);
    SetTextColor(cache.Context, colour);
    IntersectClipRect(cache.Context, area.left, area.top, area.right, area.bottom);
    TextOutA(cache.Context, look.OriginX, area.top + look.Margin, text, length);
    SelectClipRgn(cache.Context, nullptr);
}

enum KeepResult { LineKept, LineNotKept, CacheTooNarrow };

// Widens `touch` by every pixel of the scratch band that is not `untouched`.
void AddTouched(const LineCacheView& cache, DWORD untouched, RECT* touch) {
    const LineLook& look = KeptLines.Look;
    GdiFlush();
    for (int y = 0; y < look.SlotHeight; ++y) {
        const DWORD* row = cache.Bits + static_cast<long long>(y) * cache.Width;
        for (int x = 0; x < look.SlotWidth; ++x) {
            if ((row[x] & 0xFFFFFF) != untouched) {
                touch->left = x < touch->left ? x : touch->left;
                touch->right = x + 1 > touch->right ? x + 1 : touch->right;
                touch->top = y < touch->top ? y : touch->top;
                touch->bottom = y + 1;
            }
        }
    }
}

// The picture of `text` in its colour into `slot`, and what the text touches, found from its
// glyphs: drawn white on black and black on white in the scratch band, every pixel either
// changes is one it touches, whatever colours it is later drawn in (a faint fringe that
// rounds away against one extreme shows against the other). A text that reaches the scratch
// band's edge may reach further (rows above or below; columns beyond, horizontally): not kept.
KeepResult DrawLinePicture(const LineCacheView& cache, int slot, const char* text, int length,
                           bool active) {
    const LineLook& look = KeptLines.Look;
    if (look.Mode == HorizontalMode) {
        SIZE extent = {0, 0};
        GetTextExtentPoint32A(cache.Context, text, length, &extent);
        if (extent.cx + 2 * look.OriginX > look.SlotWidth) {
            return CacheTooNarrow;
        }
    }
    SetBkMode(cache.Context, TRANSPARENT);
    SetTextAlign(cache.Context, look.Align);
    RECT touch = {look.SlotWidth, look.SlotHeight, 0, 0};
    DrawInBand(cache, 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), RGB(255, 255, 255), text,
               length);
    AddTouched(cache, 0, &touch);
    DrawInBand(cache, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), RGB(0, 0, 0), text,
               length);
    AddTouched(cache, 0xFFFFFF, &touch);
    LineSlot& kept = KeptLines.Slots[slot];
    kept.Filled = false;
    if (Empty(touch)) {
        touch = {0, 0, 0, 0};
    } else {
        bool reachesEdge = touch.top == 0 || touch.bottom == look.SlotHeight;
        if (look.Mode == HorizontalMode) {
            reachesEdge = reachesEdge || touch.left == 0 || touch.right == look.SlotWidth;
        }
        if (reachesEdge) {
            return LineNotKept;
        }
        OffsetRect(&touch, -look.OriginX, -look.Margin);
    }
    DrawInBand(cache, slot + 1, DisplayState.BackgroundBrush, active ? look.Active : look.Inactive,
               text, length);
    kept.Filled = true;
    kept.Active = active;
    kept.Length = length;
    memcpy(kept.Text, text, length);
    kept.Touch = touch;
    return LineKept;
}

// A slot with this text in this colour, or -1.
int FindSlot(const char* text, int length, bool active) {
    for (int k = 0; k < KeptLines.Look.SlotCount; ++k) {
        const LineSlot& slot = KeptLines.Slots[k];
        if (slot.Filled && slot.Active == active && slot.Length == length &&
            memcmp(slot.Text, text, length) == 0) {
            return k;
        }
    }
    return -1;
}

// An empty slot, or the one used longest ago that this frame does not use.
int FreeSlot() {
    int best = -1;
    for (int k = 0; k < KeptLines.Look.SlotCount; ++k) {
        const LineSlot& slot = KeptLines.Slots[k];
        if (!slot.Filled) {
            return k;
        }
        if (slot.LastUse != KeptLines.Clock &&
            (best < 0 || slot.LastUse < KeptLines.Slots[best].LastUse)) {
            best = k;
        }
    }
    return best;
}

// The cache for the look of this frame, made anew when the look changed or it is too small.
bool ReadyLineCache(int wantedSlots, FrameMode mode, int width, HDC compose, LineCacheView* cache) {
    LineLook look = WantedLook(mode, width);
    bool sameLook = KeptLines.Ready && SameLines(look, KeptLines.Look) &&
                    KeptLines.Look.LineCacheLoss == DrawingChanges.LineCacheLoss;
    if (sameLook && KeptLines.Look.SlotCount >= wantedSlots) {
        *cache = LineCache(look.SlotWidth, look.SlotHeight * (look.SlotCount + 1));
        KeptLines.Ready = cache->Context != nullptr;
        return KeptLines.Ready;
    }
    TEXTMETRICA metrics = {};
    GetTextMetricsA(compose, &metrics);
    int cell = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
    // Room beyond the cell for what a face draws outside it (accents, tails; italic overhang
    // sideways). A text that needs more is found out by its glyphs and drawn whole.
    look.Margin = cell / 8 + 2;
    look.SlotHeight = cell + 2 * look.Margin;
    if (mode == HorizontalMode && !sameLook) {
        look.OriginX = cell / 2 + 2;
        look.SlotWidth = (width + SlotWidthStep - 1) / SlotWidthStep * SlotWidthStep;
    }
    look.SlotCount =
        sameLook && KeptLines.Look.SlotCount > wantedSlots ? KeptLines.Look.SlotCount : wantedSlots;
    return MakeLineCache(look, cache);
}

// Gives every placed line a slot holding its picture, drawing the pictures not kept yet.
// False when a line cannot be kept; the frame is then drawn whole.
bool KeepLines(Placement& placed, FrameMode mode, int width, int height, HDC compose,
               LineCacheView* cache) {
    // Made anew, the cache loses every picture: so it is made for as many lines as the window
    // can show at once (vertical), or twice as many as it needs now (horizontal), not for the
    // lines that happen to be in view while a song scrolls in.
    int wantedSlots = placed.Count + SpareSlots;
    if (mode == VerticalMode && LineHeight > 0) {
        int fit = height / LineHeight + 2 + SpareSlots;
        wantedSlots = fit > wantedSlots ? fit : wantedSlots;
    } else if (KeptLines.Ready && wantedSlots > KeptLines.Look.SlotCount) {
        wantedSlots = 2 * wantedSlots;
    }
    if (!ReadyLineCache(wantedSlots > MaxSlots ? MaxSlots : wantedSlots, mode, width, compose,
                        cache)) {
        return false;
    }
    ++KeptLines.Clock;
    for (int i = 0; i < placed.Count; ++i) {
        PlacedLine& line = placed.Lines[i];
        int length = 0;
        const char* text = EntryText(line.Entry, &length);
        if (length > SlotTextLimit) {
            return false;
        }
        bool active = IsActive(line.Entry);
        int slot = FindSlot(text, length, active);
        if (slot < 0) {
            slot = FreeSlot();
            if (slot < 0) {
                return false;
            }
            KeepResult result = DrawLinePicture(*cache, slot, text, length, active);
            if (result == CacheTooNarrow) {
                // Wider bands for this line and the others; every picture is drawn anew.
                LineLook wider = KeptLines.Look;
                SIZE extent = {0, 0};
                GetTextExtentPoint32A(cache->Context, text, length, &extent);
                int needed = extent.cx + 2 * wider.OriginX;
                wider.SlotWidth = (needed + SlotWidthStep - 1) / SlotWidthStep * SlotWidthStep;
                if (wider.SlotWidth > MaxSlotWidth || !MakeLineCache(wider, cache)) {
                    return false;
                }
                ++KeptLines.Clock;
                i = -1; // every line again, into the new cache
                continue;
            }
            if (result == LineNotKept) {
                return false;
            }
        }
        KeptLines.Slots[slot].LastUse = KeptLines.Clock;
        line.Slot = slot;
    }
    return true;
}

bool Overlapping(const Placement& placed) {
    for (int i = 0; i < placed.Count; ++i) {
        for (int j = i + 1; j < placed.Count; ++j) {
            if (!Empty(Intersection(placed.Lines[i].Touch, placed.Lines[j].Touch))) {
                return true;
            }
        }
    }
    return false;
}

// The frame of the current state from what BackBuffer and the line cache keep, with the same
// pixels as a whole frame. False (nothing drawn) when it must be drawn whole: BackBuffer or the
// snapshot do not cover the frame, a line cannot be kept, or lines overlap over a plain
// background (the later line blends over the earlier one's glyphs there). Holds the drawing lock.
bool DrawKeptFrame(HDC target, FrameMode mode, int width, int height) {
    Composition c;
    c.width = width;
    c.height = height;
    c.allowance = Allowance();
    // Kept edges vouch for the bitmaps: neither was replaced since they were found to cover
    // the frame, so only a frame without them asks the bitmaps their sizes.
    c.fromSnapshot = KeptFrame.Edges.FromSnapshot;
    EdgeLook edges = EdgesNow(mode, width, height, c.fromSnapshot);
    bool edgesKept = KeptFrame.EdgesKept && SameEdges(edges, KeptFrame.Edges);
    if (!edgesKept) {
        if (!BitmapCovers(DisplayState.BackBuffer, width, height)) {
            return false;
        }
        c.fromSnapshot =
            Settings.Transparent && BitmapCovers(DisplayState.BackgroundSnapshot, width, height);
        edges = EdgesNow(mode, width, height, c.fromSnapshot);
    }
    RECT moving = MovingArea(mode, width, height, c.allowance);
    if (Empty(moving)) {
        return false;
    }
    // The contexts first: taking the composition context may measure LineHeight anew, and the
    // layout must use the pitch the whole frame would.
    c.compose = BackBufferContext();
    c.snapshot = c.fromSnapshot ? SnapshotContext() : nullptr;
    if (c.compose == nullptr || (c.fromSnapshot && c.snapshot == nullptr)) {
        return false;
    }
    Placement& placed = Placed;
    placed.Count = 0;
    placed.Overflow = false;
    (mode == VerticalMode ? LayOutVerticalEntries : LayOutHorizontalEntries)(width, height, Place,
                                                                             &placed);
    if (placed.Overflow) {
        return false;
    }
    LineCacheView cache = {};
    if (!KeepLines(placed, mode, width, height, c.compose, &cache)) {
        return false;
    }
    RECT textArea = {0, 0, 0, 0};
    for (int i = 0; i < placed.Count; ++i) {
        PlacedLine& line = placed.Lines[i];
        RECT touch = KeptLines.Slots[line.Slot].Touch;
        OffsetRect(&touch, line.X, line.Y);
        line.Touch = Intersection(touch, moving);
        textArea = Union(textArea, line.Touch);
    }
    if (!c.fromSnapshot && Overlapping(placed)) {
        return false;
    }
    RECT whole = {0, 0, width, height};
    RECT refreshed = edgesKept ? Union(KeptFrame.TextArea, textArea) : whole;
    if (!Empty(refreshed)) {
        RefreshBackground(c, refreshed);
    }
    LastRedraw = FrameRedraw{};
    LastRedraw.Kept = true;
    LastRedraw.EdgesKept = edgesKept;
    LastRedraw.Refreshed = refreshed;
    if (c.fromSnapshot) {
        SetBkMode(c.compose, TRANSPARENT);
        SetTextAlign(c.compose, ModeAlignment(mode));
        IntersectClipRect(c.compose, moving.left, moving.top, moving.right, moving.bottom);
    }
    const LineLook& look = KeptLines.Look;
    for (int i = 0; i < placed.Count; ++i) {
        const PlacedLine& line = placed.Lines[i];
        const RECT& t = line.Touch;
        if (Empty(t)) {
            continue; // nothing of it shows
        }
        if (c.fromSnapshot) {
            DrawEntry(c.compose, line.Entry, line.X, line.Y);
        } else {
            int bandTop = (line.Slot + 1) * look.SlotHeight + look.Margin;
            BitBlt(c.compose, t.left, t.top, t.right - t.left, t.bottom - t.top, cache.Context,
                   t.left - line.X + look.OriginX, t.top - line.Y + bandTop, SRCCOPY);
        }
        if (LastRedraw.CopyCount < MaxSlots) {
            LastRedraw.Copies[LastRedraw.CopyCount++] = t;
        }
    }
    if (c.fromSnapshot) {
        SelectClipRgn(c.compose, nullptr);
    }
    if (!edgesKept) {
        RefreshStrips(c, mode);
        if (Settings.Border) {
            DrawFrameBorder(c.compose, &whole);
        }
    }
    BitBlt(target, 0, 0, width, height, c.compose, 0, 0, SRCCOPY);
    KeptFrame.EdgesKept = true;
    KeptFrame.Edges = edges;
    KeptFrame.Edges.BufferWrites = DrawingChanges.BufferWrites;
    KeptFrame.TextArea = textArea;
    return true;
}

// The frame of `mode`, drawn from what is kept when it may be, else whole.
void DrawChangedFrame(HDC target, FrameMode mode) {
    int width = Settings.Screen_w;
    int height = Settings.Screen_h;
    bool whole = InterlockedExchange(&KeptFrame.WholeAsked, 0) != 0 || StatusText[0] != '\0';
    if (!whole && width > 0 && height > 0) {
        EnterDrawingLock();
        bool drawn = DrawKeptFrame(target, mode, width, height);
        LeaveDrawingLock();
        if (drawn) {
            return;
        }
    }
    ComposeFrame(target, mode);
}

} // namespace

void DrawVerticalFrame(HDC target) {
    DrawChangedFrame(target, VerticalMode);
}

void DrawHorizontalFrame(HDC target) {
    DrawChangedFrame(target, HorizontalMode);
}

void DrawScrollModeFrame(HDC target) {
    DrawChangedFrame(target, Settings.ScrollMode ? HorizontalMode : VerticalMode);
}

void DrawWholeFrame(HDC target, bool horizontal) {
    ComposeFrame(target, horizontal ? HorizontalMode : VerticalMode);
}

void RequestWholeFrame() {
    InterlockedExchange(&KeptFrame.WholeAsked, 1);
}

const FrameRedraw& LastFrameRedraw() {
    return LastRedraw;
}

FrameDrawer DrawFrame = DrawScrollModeFrame;

void DrawEntry(HDC dc, int i, int x, int y) {
    int length = 0;
    const char* text = EntryText(i, &length);
    if (text == nullptr) {
        return;
    }
    SetTextColor(dc, IsActive(i) ? Settings.Active : Settings.Inactive);
    TextOutA(dc, x, y, text, length);
}

void LayOutVerticalEntries(int width, int height, EntryPlacer place, void* context) {
    int a = Allowance();
    int x = VerticalTextX(width);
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
