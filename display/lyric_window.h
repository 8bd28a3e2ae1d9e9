// The lyric window: its class, its procedure, the context menu's commands and the tray icon.
#pragma once
#include <windows.h>

extern const char LyricWindowClassName[]; // "Wuno_VisLyric"

// Work the hook on the host window's thread hands to the lyric window's thread, so the flags,
// the window's geometry and the fit are only ever touched there.
const UINT HostMinimizedMessage = WM_APP + 1; // the host window was minimised
const UINT HostRestoredMessage = WM_APP + 2;  // the host window took any other size

// The window's own ids, which are not resources: its notification-area icon, the message the
// icon's clicks arrive as, and the timer that ends a background capture.
const UINT TrayIconId = 101;
const UINT TrayCallbackMessage = WM_USER + 1; // 1025
const UINT_PTR CaptureTimer = 1974;

LRESULT CALLBACK LyricWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The hit-test code for the screen point (x, y) over a window whose screen rectangle is
// `window`: 1 everywhere in full screen, else the caption or one of the eight sizing codes;
// HTNOWHERE (0) when no rectangle of the table holds the point (the caller then answers
// DefWindowProcA's code).
LRESULT HitTestLyricWindow(const RECT* window, int x, int y);

// The notification-area icon. AddTrayIcon destroys `icon` once the shell has its copy.
BOOL AddTrayIcon(HWND window, UINT id, HICON icon, const char* tip);
BOOL RemoveTrayIcon(HWND window, UINT id);

// Sets the check mark of the context menu's item `id` (searched through its submenus). Every
// mark of the menu is set through it.
void SetMenuCheck(UINT id, bool checked);
// ContextMenu from menu resource 101 of `instance`, marked by the settings: Border, Always On
// Top, Transparent, the normal view, and the scroll mode after the automatic switch to
// horizontal scrolling for a window too low for one line. Released by quit.
void MakeContextMenu(HINSTANCE instance);

// Switches vertical scrolling to horizontal when a window `height` pixels high cannot show one
// line: the threshold is LineHeight plus the border's 12 pixels (6 without border). Never
// switches back. Marks the menu's scroll items when it switches; true when it did.
bool SwitchToHorizontalWhenTooLow(int height);
