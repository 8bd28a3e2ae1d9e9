// The imitation of transparency: a copy of the screen behind the lyric window that each frame
// is laid over, taken with the window out of the way and carried along when the window moves.
#pragma once
#include <windows.h>
#include "display/drawing.h" // the bitmaps themselves: ReplaceBackBuffer, ReleaseBackgroundSnapshot

// Initialise's first capture, with BackBuffer already of Screen_w x Screen_h: a new
// BackgroundSnapshot of the screen area at Screen_x, Screen_y, and the same area in BackBuffer.
void CaptureFirstBackground();
// Starts the 50 ms capture timer and shrinks the window to nothing; the timer's expiry in the
// window procedure runs RecaptureBackground and lowers CapturePending. When the timer cannot be
// started nothing happens at all.
void StartBackgroundCapture(HWND window);
// How the capture's timer is started: SetTimer in the product. A variable so that a test can
// make it fail, which the platform gives no way to provoke for a live window.
typedef UINT_PTR(WINAPI* CaptureTimerStarter)(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc);
extern CaptureTimerStarter StartCaptureTimer;
// A new snapshot at the stored geometry, then the window back onto it.
void RecaptureBackground();
// The background for the window's new rectangle while the Screen_ settings still hold the old
// one: the screen for the newly covered area, the old snapshot where the rectangles overlap.
void ComposeBackground(int x, int y, int cx, int cy, bool sizeChanges);
