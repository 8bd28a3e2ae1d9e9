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
// The raised 3-D frame just inside `rect`, three pixels wide.
void DrawFrameBorder(HDC context, const RECT* rect);
