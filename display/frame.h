// One complete frame of the lyric window, composed in BackBuffer and copied to `target`.
#pragma once
#include <windows.h>

// The frames the render tick draws: only what changed since the last frame is drawn anew
// (the edges and border kept, each line copied from a picture kept of it), with the pixels of
// a whole frame. A status text, a frame asked to be whole and lines that overlap are drawn
// whole. Every caller must be on the lyric window's thread.
void DrawVerticalFrame(HDC target);
void DrawHorizontalFrame(HDC target);
// The frame of the current ScrollMode.
void DrawScrollModeFrame(HDC target);
// The whole frame: background, every line in view, strips, border, copied to `target`. What
// every other frame's pixels must equal.
void DrawWholeFrame(HDC target, bool horizontal);
// The next frame is drawn whole: for a paint (the window's pixels may be anything) and when
// the system's colours changed (the border is drawn in them).
void RequestWholeFrame();

// What the last frame drawn from kept pictures did, for the benchmark's floor: the area it
// refreshed from the background and each line copy (or, transparent, each line drawn).
// Kept is false when the last frame was drawn whole.
const int KeptLineLimit = 64; // more lines with text in view than this: drawn whole
struct FrameRedraw {
    bool Kept;
    bool EdgesKept;
    RECT Refreshed;
    int CopyCount;
    RECT Copies[KeptLineLimit];
};
const FrameRedraw& LastFrameRedraw();
// What the render tick and WM_PAINT call to draw a frame: DrawScrollModeFrame in the product. A
// pointer so the benchmark can count and time the frames a run draws, then call through.
using FrameDrawer = void (*)(HDC target);
extern FrameDrawer DrawFrame;
// The frames' line layout at the current scroll state: `place` gets each entry a frame of
// width x height shows, with where its text goes, in drawing order (entries without text too).
// The frames draw through it; the benchmark times the same text calls on their own.
using EntryPlacer = void (*)(int entry, int x, int y, void* context);
void LayOutVerticalEntries(int width, int height, EntryPlacer place, void* context);
void LayOutHorizontalEntries(int width, int height, EntryPlacer place, void* context);
// Entry i's text at (x, y) in the colour its activity gives; an entry without text draws nothing.
void DrawEntry(HDC dc, int i, int x, int y);
// The raised 3-D frame just inside `rect`, three pixels wide.
void DrawFrameBorder(HDC context, const RECT* rect);
