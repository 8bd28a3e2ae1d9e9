// One complete frame of the lyric window, composed in BackBuffer and copied to `target`.
#pragma once
#include <windows.h>

void DrawVerticalFrame(HDC target);
void DrawHorizontalFrame(HDC target);
// The frame of the current ScrollMode.
void DrawScrollModeFrame(HDC target);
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
