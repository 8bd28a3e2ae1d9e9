#include "display/drawing.h"
#include <climits>
#include <initializer_list>
#include "plugin/clamp.h"
#include "plugin/module_lock.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

ModuleLock DrawingLock;

// The text every line pitch is measured with: in the lyric window and in the General page.
const char SampleText[] = "Wuno";
const int SampleLength = 4;
// The face a failed font falls back to is the setting's initial one.
const char* const FallbackFace = DefaultSettings.FontName;

// A memory context kept across frames, with what is selected into it now and the stock
// objects it was made with, which go back in before anything selected is deleted.
struct KeptContext {
    HDC Context;
    HGDIOBJ StockBitmap;
    HGDIOBJ StockFont;
    HGDIOBJ Bitmap; // selected now; null: the stock bitmap
    HGDIOBJ Font;   // selected now; null: the stock font
};
KeptContext Composition; // BackBuffer and LyricFont
KeptContext Snapshot;    // BackgroundSnapshot
KeptContext Lines;       // the line cache and LyricFont

// The line cache bitmap: owned here like the others, made and sized by LineCache.
HBITMAP LineCacheBitmap;
LineCacheView LineCacheNow;

bool OpenContext(KeptContext* kept) {
    if (kept->Context == nullptr) {
        kept->Context = CreateCompatibleDC(nullptr);
        if (kept->Context == nullptr) {
            return false;
        }
        kept->StockBitmap = GetCurrentObject(kept->Context, OBJ_BITMAP);
        kept->StockFont = GetCurrentObject(kept->Context, OBJ_FONT);
        kept->Bitmap = nullptr;
        kept->Font = nullptr;
    }
    return true;
}

void CloseContext(KeptContext* kept) {
    if (kept->Context != nullptr) {
        SelectObject(kept->Context, kept->StockBitmap);
        SelectObject(kept->Context, kept->StockFont);
        DeleteDC(kept->Context);
    }
    *kept = KeptContext{};
}

// Selects `object` (the stock one for null) unless it is selected already, and records it in
// `held`. An object that cannot be selected leaves the stock one in, so the record never names
// what is not there.
void Hold(HDC context, HGDIOBJ* held, HGDIOBJ stock, HGDIOBJ object) {
    if (context == nullptr || *held == object) {
        return;
    }
    if (object != nullptr && SelectObject(context, object) != nullptr) {
        *held = object;
        return;
    }
    SelectObject(context, stock);
    *held = nullptr;
}

void HoldBitmap(KeptContext* kept, HBITMAP bitmap) {
    Hold(kept->Context, &kept->Bitmap, kept->StockBitmap, bitmap);
}

void HoldFont(KeptContext* kept, HFONT font) {
    Hold(kept->Context, &kept->Font, kept->StockFont, font);
}

// Takes `object` out of the kept contexts, then deletes it.
void DeleteHeld(HGDIOBJ object) {
    if (object == nullptr) {
        return;
    }
    for (KeptContext* kept : {&Composition, &Snapshot, &Lines}) {
        if (kept->Bitmap == object) {
            HoldBitmap(kept, nullptr);
        }
        if (kept->Font == object) {
            HoldFont(kept, nullptr);
        }
    }
    DeleteObject(object);
}

// A line height that could not be measured (no memory context could be made) is LineSpace
// alone, a pitch the lyric does not have. The font and space it belongs to are kept, so the
// kept context, once it can be made, measures it again. Under the drawing lock.
struct PendingMeasure {
    HFONT Font; // MeasureLineHeight failed for it; null when nothing waits
    int LineSpace;
    bool Installed; // the font went into LyricFont with its unmeasured height
};
PendingMeasure Unmeasured;

// With the composition context open and LyricFont held in it: the pitch the font really has.
void MeasureAgainIfUnmeasured() {
    if (!Unmeasured.Installed || Composition.Font != DisplayState.LyricFont) {
        return;
    }
    LineHeight = ClampToInt(static_cast<long long>(Unmeasured.LineSpace) +
                            SampleTextHeight(Composition.Context));
    Unmeasured = PendingMeasure{};
}

} // namespace

DrawingChangeCounts DrawingChanges;

void EnterDrawingLock() {
    EnterCriticalSection(&DrawingLock.Section);
}

void LeaveDrawingLock() {
    LeaveCriticalSection(&DrawingLock.Section);
}

HFONT CreateLyricFont(const LyricFontRequest& request) {
    // A hand-edited size of -2^31 has no negation in 32 bits; it asks for the largest height.
    int height = request.Size == INT_MIN ? INT_MAX : -request.Size;
    return CreateFontA(height, 0, 0, 0, request.Bold ? 700 : 0, request.Italic ? TRUE : FALSE,
                       FALSE, FALSE, static_cast<DWORD>(request.CharSet), 0, 0, 0, 0, request.Face);
}

LyricFontMaker MakeLyricFont = CreateLyricFont;

LyricFontRequest SettingsFontRequest(int charSet, const char* face) {
    return {Settings.FontSize, Settings.Bold != 0, Settings.Italic != 0, charSet, face};
}

int SampleTextHeight(HDC dc) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, SampleText, SampleLength, &extent);
    return extent.cy;
}

int MeasureLineHeight(HFONT font, int lineSpace) {
    int height = 0;
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory != nullptr) {
        HGDIOBJ previous = SelectObject(memory, font);
        height = SampleTextHeight(memory);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EnterDrawingLock();
    if (memory == nullptr) {
        Unmeasured = {font, lineSpace, false};
    } else if (Unmeasured.Font == font && !Unmeasured.Installed) {
        Unmeasured = PendingMeasure{}; // measured after all
    }
    LeaveDrawingLock();
    long long pitch = static_cast<long long>(lineSpace) + height;
    return ClampToInt(pitch);
}

void MakeLyricFontAndBrush() {
    HBRUSH brush = CreateSolidBrush(Settings.Background);
    HFONT font =
        MakeLyricFont(SettingsFontRequest(CharsetOfLanguage(Settings.Language), Settings.FontName));
    if (font == nullptr) {
        Settings.Language = 0;
        lstrcpynA(Settings.FontName, FallbackFace, sizeof Settings.FontName);
        font = MakeLyricFont(SettingsFontRequest(0, FallbackFace));
    }
    ReplaceFontAndBrush(font, brush, MeasureLineHeight(font, Settings.LineSpace));
}

void ReplaceFontAndBrush(HFONT font, HBRUSH brush, int lineHeight) {
    EnterDrawingLock();
    HFONT oldFont = DisplayState.LyricFont;
    HBRUSH oldBrush = DisplayState.BackgroundBrush;
    DisplayState.LyricFont = font;
    DisplayState.BackgroundBrush = brush;
    LineHeight = lineHeight;
    if (Unmeasured.Font == font && font != nullptr) {
        Unmeasured.Installed = true;
    } else {
        Unmeasured = PendingMeasure{}; // a measured height (or no font): nothing to redo
    }
    if (oldFont != font) {
        DeleteHeld(oldFont);
    }
    if (oldBrush != brush) {
        DeleteHeld(oldBrush);
    }
    ++DrawingChanges.ObjectChanges;
    LeaveDrawingLock();
}

namespace {
// A 32-bit top-down DIB section of cx x cy (both at least 1), and where its pixels lie.
HBITMAP CreateSection(int cx, int cy, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}
} // namespace

HBITMAP CreateFrameBitmap(int cx, int cy) {
    void* bits = nullptr;
    return CreateSection(cx > 0 ? cx : 1, cy > 0 ? cy : 1, &bits);
}

namespace {
// `made` takes the place of the bitmap in `slot`, which is taken out of the contexts and deleted.
void ReplaceHeldBitmap(HBITMAP* slot, HBITMAP made) {
    EnterDrawingLock();
    DeleteHeld(*slot);
    *slot = made;
    ++DrawingChanges.BufferWrites;
    LeaveDrawingLock();
}
} // namespace

void ReplaceBackBuffer(int cx, int cy) {
    ReplaceHeldBitmap(&DisplayState.BackBuffer, CreateFrameBitmap(cx, cy));
}

void ReplaceBackgroundSnapshot(int cx, int cy) {
    ReplaceHeldBitmap(&DisplayState.BackgroundSnapshot, CreateFrameBitmap(cx, cy));
}

void ReleaseBackgroundSnapshot() {
    ReplaceHeldBitmap(&DisplayState.BackgroundSnapshot, nullptr);
}

HDC BackBufferContext() {
    if (!OpenContext(&Composition)) {
        return nullptr;
    }
    HoldBitmap(&Composition, DisplayState.BackBuffer);
    HoldFont(&Composition, DisplayState.LyricFont);
    MeasureAgainIfUnmeasured();
    ++DrawingChanges.BufferWrites;
    return Composition.Context;
}

HDC SnapshotContext() {
    if (!OpenContext(&Snapshot)) {
        return nullptr;
    }
    HoldBitmap(&Snapshot, DisplayState.BackgroundSnapshot);
    ++DrawingChanges.BufferWrites;
    return Snapshot.Context;
}

namespace {
void ReleaseLineCache() {
    DeleteHeld(LineCacheBitmap);
    LineCacheBitmap = nullptr;
    LineCacheNow = LineCacheView{};
    ++DrawingChanges.LineCacheLoss;
}
} // namespace

LineCacheView LineCache(int cx, int cy) {
    if (!OpenContext(&Lines)) {
        return LineCacheView{};
    }
    if (LineCacheBitmap == nullptr || LineCacheNow.Width != cx || LineCacheNow.Height != cy) {
        ReleaseLineCache();
        void* bits = nullptr;
        HBITMAP made = cx > 0 && cy > 0 ? CreateSection(cx, cy, &bits) : nullptr;
        if (made == nullptr || bits == nullptr) {
            if (made != nullptr) {
                DeleteObject(made);
            }
            return LineCacheView{};
        }
        LineCacheBitmap = made;
        HoldBitmap(&Lines, made);
        if (Lines.Bitmap != made) {
            ReleaseLineCache();
            return LineCacheView{};
        }
        LineCacheNow = {Lines.Context, static_cast<DWORD*>(bits), cx, cy};
    }
    HoldFont(&Lines, DisplayState.LyricFont);
    return LineCacheNow;
}

void ReleaseDrawingObjects() {
    EnterDrawingLock();
    ReleaseLineCache();
    CloseContext(&Composition);
    CloseContext(&Snapshot);
    CloseContext(&Lines);
    Unmeasured = PendingMeasure{};
    HGDIOBJ* objects[] = {
        reinterpret_cast<HGDIOBJ*>(&DisplayState.LyricFont),
        reinterpret_cast<HGDIOBJ*>(&DisplayState.BackgroundBrush),
        reinterpret_cast<HGDIOBJ*>(&DisplayState.BackBuffer),
        reinterpret_cast<HGDIOBJ*>(&DisplayState.BackgroundSnapshot),
    };
    for (HGDIOBJ* object : objects) {
        if (*object != nullptr) {
            DeleteObject(*object);
            *object = nullptr;
        }
    }
    ++DrawingChanges.BufferWrites;
    ++DrawingChanges.ObjectChanges;
    LeaveDrawingLock();
}
