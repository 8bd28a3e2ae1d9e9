// Pixel access for the drawing tests: a memory context over a 32-bit top-down DIB section,
// so a test reads what GDI drew straight from the bits, and the ink of a text in a test font.
#pragma once
#include <windows.h>

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    DWORD* bits;
    int width;
    int height;
};

// A width x height canvas filled with `fill`.
Canvas MakeCanvas(int width, int height, COLORREF fill);
void FreeCanvas(Canvas* canvas);
// Takes the bitmap out of the canvas's context so that code under test can select it; the bits
// stay readable.
void DetachBitmap(Canvas* canvas);
COLORREF PixelAt(const Canvas& canvas, int x, int y);

// Bounding box of the pixels of one colour; right and bottom exclusive. Empty: left >= right.
struct Box {
    int left, top, right, bottom;
    bool Empty() const { return left >= right; }
};
Box InkBox(const Canvas& canvas, COLORREF colour, RECT region);
Box InkBox(const Canvas& canvas, COLORREF colour);
int CountColour(const Canvas& canvas, COLORREF colour, RECT region);
// Pixels in `region` that are not `colour`.
int CountOther(const Canvas& canvas, COLORREF colour, RECT region);

// DejaVu Sans without antialiasing, so drawn text holds only its text colour.
HFONT MakeTestFont(int pixelHeight);
// Where the ink of `text` lies relative to the point it is drawn at with `align`.
Box ReferenceInk(HFONT font, const char* text, UINT align);
// The ink of `text` drawn at (x, y) with `align` on a width x height canvas, inside `clip`.
Box DrawnInk(HFONT font, const char* text, UINT align, int x, int y, int width, int height,
             RECT clip);
// cx and cy of the text in the font.
SIZE TextSize(HFONT font, const char* text);
