// The demo's pictures: screenshots of the lyric window, of a part of the screen and of the
// preferences dialog, as 24-bit BMP files (scripts/run-demo turns them into PNG files, and the
// frames of the scrolling animation into a GIF).
#pragma once
#include <windows.h>
#include <string>

// The window's client area.
bool SaveWindowShot(HWND window, const std::string& path);
// A rectangle of the screen, as a user sees it there.
bool SaveScreenShot(const RECT& screen, const std::string& path);
// A picture that stands in for the user's desktop wallpaper over `area` of the screen, below
// every other window, so the lyric window's transparency has something to show. Lives on the
// calling thread until DestroyWindow.
HWND CreateDesktopPicture(const RECT& area);
// Opens the preferences dialog through the host's configure call, saves a screenshot of it
// once it has drawn itself, and closes it again. Runs on the host's main thread.
bool SavePreferencesShot(const std::string& path);
