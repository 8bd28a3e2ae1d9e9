/*
 * Draws with GDI into memory and reads the result back pixel by pixel. MakeCanvas selects a DIB
 * section into a memory context, so drawing goes through dc while PixelAt reads the same memory
 * through bits; the box and count functions are built on PixelAt. DrawnInk puts a text on such a
 * canvas and measures it, and ReferenceInk turns that into offsets from the drawing point. A
 * canvas ends in FreeCanvas, which detaches the bitmap before deleting anything.
 */
#include "gdi_canvas.h"

#include <cstring>

namespace {
// A COLORREF keeps red in its low byte, a 32-bit DIB pixel keeps blue there: RGB(255, 0, 0) is
// 0x0000FF and becomes 0xFF0000. PixelAt swaps them back.
DWORD ToDib(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
} // namespace

Canvas MakeCanvas(int width, int height, COLORREF fill) {
    Canvas c = {};
    c.width = width;
    c.height = height;
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    c.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    c.bits = static_cast<DWORD*>(bits);
    c.dc = CreateCompatibleDC(nullptr);
    c.previous = SelectObject(c.dc, c.bitmap);
    for (int i = 0; i < width * height; ++i) {
        c.bits[i] = ToDib(fill);
    }
    return c;
}

void DetachBitmap(Canvas* c) {
    if (c->previous) {
        SelectObject(c->dc, c->previous);
        c->previous = nullptr;
    }
}

void FreeCanvas(Canvas* c) {
    // GDI does not delete a bitmap that is still selected into a context. After an earlier
    // DetachBitmap previous is null and this does nothing.
    DetachBitmap(c);
    DeleteDC(c->dc);
    DeleteObject(c->bitmap);
    *c = Canvas{};
}

COLORREF PixelAt(const Canvas& c, int x, int y) {
    // GDI may batch drawing calls; without the flush the bits could still lack the latest ones.
    GdiFlush();
    DWORD v = c.bits[y * c.width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

Box InkBox(const Canvas& c, COLORREF colour, RECT r) {
    // Starts inside out, so the first hit sets all four sides and a region without a hit stays
    // Empty. A single hit at (5, 7) gives {5, 7, 6, 8}.
    Box box = {r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (PixelAt(c, x, y) == colour) {
                box.left = x < box.left ? x : box.left;
                box.top = y < box.top ? y : box.top;
                box.right = x + 1 > box.right ? x + 1 : box.right;
                box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
            }
        }
    }
    return box;
}

Box InkBox(const Canvas& c, COLORREF colour) {
    RECT all = {0, 0, c.width, c.height};
    return InkBox(c, colour, all);
}

int CountColour(const Canvas& c, COLORREF colour, RECT r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            count += PixelAt(c, x, y) == colour;
        }
    }
    return count;
}

int CountOther(const Canvas& c, COLORREF colour, RECT r) {
    return (r.right - r.left) * (r.bottom - r.top) - CountColour(c, colour, r);
}

HFONT MakeTestFont(int pixelHeight) {
    return CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, "DejaVu Sans");
}

Box DrawnInk(HFONT font, const char* text, UINT align, int x, int y, int width, int height,
             RECT clip) {
    Canvas c = MakeCanvas(width, height, RGB(0, 0, 0));
    HGDIOBJ previous = SelectObject(c.dc, font);
    // A new context has an opaque white text background, which InkBox would take for white ink.
    SetBkMode(c.dc, TRANSPARENT);
    SetTextAlign(c.dc, align);
    SetTextColor(c.dc, RGB(255, 255, 255));
    TextOutA(c.dc, x, y, text, lstrlenA(text));
    SelectObject(c.dc, previous);
    Box box = InkBox(c, RGB(255, 255, 255), clip);
    FreeCanvas(&c);
    return box;
}

Box ReferenceInk(HFONT font, const char* text, UINT align) {
    // Leaves 300 pixels on every side of the drawing point. Ink starting at x 298 comes out as -2.
    const int origin = 300;
    RECT all = {0, 0, 2 * origin, 2 * origin};
    Box box = DrawnInk(font, text, align, origin, origin, 2 * origin, 2 * origin, all);
    box.left -= origin;
    box.right -= origin;
    box.top -= origin;
    box.bottom -= origin;
    return box;
}

SIZE TextSize(HFONT font, const char* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return size;
}
