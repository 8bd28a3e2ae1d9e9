#include "display/transparency.h"
#include "plugin/state.h"
#include "display/lyric_window.h"
#include "settings/settings.h"

// Everything here runs on the lyric window's thread: the hook hands its work to the window, and
// a fit that moves a transparent window only raises RecaptureNeeded; the composition follows
// in the window procedure's position-change handling.

namespace {
// A new snapshot of w x h holding the screen at (x, y).
void TakeSnapshot(HDC screen, int x, int y, int w, int h) {
    ReplaceBackgroundSnapshot(w, h);
    EnterDrawingLock();
    HDC snapshot = SnapshotContext();
    if (snapshot) {
        BitBlt(snapshot, 0, 0, w, h, screen, x, y, SRCCOPY);
    }
    LeaveDrawingLock();
}
} // namespace

void CaptureFirstBackground() {
    const int x = Settings.Screen_x;
    const int y = Settings.Screen_y;
    const int w = Settings.Screen_w;
    const int h = Settings.Screen_h;
    HDC screen = GetDC(nullptr);
    TakeSnapshot(screen, x, y, w, h);
    EnterDrawingLock();
    HDC frame = BackBufferContext();
    if (frame) {
        BitBlt(frame, 0, 0, w, h, screen, x, y, SRCCOPY);
    }
    LeaveDrawingLock();
    ReleaseDC(nullptr, screen);
}

CaptureTimerStarter StartCaptureTimer = SetTimer;

void StartBackgroundCapture(HWND window) {
    // Only the timer's expiry ends a capture. Without a timer the window would stay shrunk and
    // every tick silenced, so a capture that cannot be timed does not start: the window stays
    // where it is and the old snapshot, if any, stays in use. A second call before the expiry
    // replaces the timer, which restarts the 50 ms.
    if (StartCaptureTimer(window, CaptureTimer, 50, nullptr) == 0) {
        return;
    }
    // Raised before the move, so the window procedure does not record the zero geometry.
    InterlockedExchange(&DisplayState.CapturePending, 1);
    MoveWindow(window, 0, 0, 0, 0, TRUE);
}

void RecaptureBackground() {
    HDC screen = GetDC(nullptr);
    TakeSnapshot(screen, Settings.Screen_x, Settings.Screen_y, Settings.Screen_w,
                 Settings.Screen_h);
    ReleaseDC(nullptr, screen);
    // CapturePending is still raised, so this move is not recorded either.
    if (DisplayState.LyricWindow) {
        MoveWindow(DisplayState.LyricWindow, Settings.Screen_x, Settings.Screen_y,
                   Settings.Screen_w, Settings.Screen_h, TRUE);
    }
}

void ComposeBackground(int x, int y, int cx, int cy, bool sizeChanges) {
    HDC screen = GetDC(nullptr);
    if (sizeChanges) {
        ReplaceBackBuffer(cx, cy);
    }
    EnterDrawingLock();
    HDC composed = BackBufferContext();
    // Without a snapshot (transparency on, first capture not yet taken) the screen alone makes
    // the new one.
    bool hadSnapshot = DisplayState.BackgroundSnapshot != nullptr;
    if (composed) {
        // The screen first; where the new rectangle overlaps the old one it shows the lyric
        // window itself, so the stored background is laid over that part.
        BitBlt(composed, 0, 0, cx, cy, screen, x, y, SRCCOPY);
        HDC snapshot = hadSnapshot ? SnapshotContext() : nullptr;
        if (snapshot) {
            BitBlt(composed, Settings.Screen_x - x, Settings.Screen_y - y, Settings.Screen_w,
                   Settings.Screen_h, snapshot, 0, 0, SRCCOPY);
        }
        if (sizeChanges || !hadSnapshot) {
            ReplaceBackgroundSnapshot(cx, cy);
        }
        snapshot = SnapshotContext();
        if (snapshot) {
            BitBlt(snapshot, 0, 0, cx, cy, composed, 0, 0, SRCCOPY);
        }
    }
    LeaveDrawingLock();
    ReleaseDC(nullptr, screen);
    InterlockedExchange(&DisplayState.RecaptureNeeded, 0);
}
