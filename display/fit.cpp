#include "display/fit.h"

#include "display/scroll.h"
#include "display/transparency.h"
#include "lyrics/timeline.h"
#include "plugin/clamp.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

// A size of 0 would make an invisible window; the initial size takes its place.
void ReplaceZeroSize() {
    if (Settings.Screen_w == 0) {
        Settings.Screen_w = DefaultSettings.Screen_w;
    }
    if (Settings.Screen_h == 0) {
        Settings.Screen_h = DefaultSettings.Screen_h;
    }
}

bool AtZeroSize(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) {
        return false;
    }
    return r.right - r.left <= 0 || r.bottom - r.top <= 0;
}

// A transparent window coming back from zero size must not keep the snapshot from before it was
// hidden, since what lies behind it may have changed meanwhile. With no snapshot the move's
// composition takes the screen alone, which shows what is behind the window's new place now
// that the window is out of the way. A capture in progress takes its own snapshot.
void ForgetSnapshotBeforeReturn(HWND window) {
    if (Settings.Transparent && !DisplayState.CapturePending && AtZeroSize(window)) {
        ReleaseBackgroundSnapshot();
        DisplayState.RecaptureNeeded = 1;
    }
}

// No lyric: hide the window, or let it show the status text.
void ShowWithoutLyric(HWND window) {
    if (!DisplayState.FullScreen && Settings.HideNoLyric) {
        // Raised first, so the move's geometry is not recorded into Screen_x .. Screen_h.
        DisplayState.Hidden = 1;
        MoveWindow(window, 0, 0, 0, 0, TRUE);
        return;
    }
    DisplayState.Hidden = 0;
    // A window hidden while HideNoLyric was on would otherwise keep its zero size after the
    // user turned the option off, with no way back: bring it onto its stored geometry. A window
    // hidden for the minimized host stays hidden until the host comes back, and one shrunk for
    // a background capture is put back by the capture itself.
    if (!DisplayState.FullScreen && !DisplayState.HostMinimized && !DisplayState.CapturePending &&
        AtZeroSize(window)) {
        ReplaceZeroSize();
        ForgetSnapshotBeforeReturn(window);
        MoveWindow(window, Settings.Screen_x, Settings.Screen_y, Settings.Screen_w,
                   Settings.Screen_h, TRUE);
    }
    InvalidateRect(window, nullptr, TRUE);
}

} // namespace

// Runs on the lyric window's thread and holds no lock: MoveWindow sends WM_WINDOWPOSCHANGING,
// whose handling resizes BackBuffer, and MeasureRibbon takes the drawing lock for itself.
void FitWindow() {
    HWND window = DisplayState.LyricWindow;
    if (DisplayState.NoLyrics && !DisplayState.RestoringFromTray) {
        ShowWithoutLyric(window);
        return;
    }
    if (DisplayState.FullScreen || DisplayState.HostMinimized) {
        return;
    }
    int x = Settings.Screen_x;
    int y = Settings.Screen_y;
    int width = Settings.AutoFitToText ? 0 : Settings.Screen_w;
    bool measured = false;
    if (LyricTimeline.Text && LyricTimeline.Count != 0) {
        int widest = MeasureRibbon();
        if (Settings.AutoFitToText) {
            width = widest;
            measured = widest > 0;
        }
    }
    ReplaceZeroSize();
    if (width == 0) {
        width = Settings.Screen_w;
    }
    if (Settings.AutoFitToText || Settings.CenterH || Settings.CenterV) {
        RECT desktop = {0, 0, 0, 0};
        GetClientRect(GetDesktopWindow(), &desktop);
        // Only a measured width gets the text margins; the stored width already has them, and
        // adding them again would widen the window at every return from the tray.
        if (measured) {
            width += Settings.Border ? 22 : 16;
        }
        // In 64 bits: a hand-edited size near the 32-bit limit must not wrap the difference.
        if (Settings.CenterH) {
            x = ClampToInt((static_cast<long long>(desktop.right) - width) / 2);
        }
        if (Settings.CenterV) {
            y = ClampToInt((static_cast<long long>(desktop.bottom) - Settings.Screen_h) / 2);
        }
        if (Settings.Transparent) {
            DisplayState.RecaptureNeeded = 1;
        }
    }
    ForgetSnapshotBeforeReturn(window);
    DisplayState.Hidden = 0;
    MoveWindow(window, x, y, width, Settings.Screen_h, TRUE);
}
