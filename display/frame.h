// One complete frame of the lyric window, composed in BackBuffer and copied to `target`.
#pragma once
#include <windows.h>

void DrawVerticalFrame(HDC target);
void DrawHorizontalFrame(HDC target);
// The raised 3-D frame just inside `rect`, three pixels wide.
void DrawFrameBorder(HDC context, const RECT* rect);
