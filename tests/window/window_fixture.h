// A lyric window made the way initialise makes it, without the host: the class, the window at
// the stored geometry with the module attached, the drawing resources and the menu with its
// check marks. Each test starts from the settings' initial values and an all-zero state.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>

struct KeyMessage {
    UINT Message;
    WPARAM Key;
};

struct LyricWindowTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // Creates the lyric window from the current Settings (call after adjusting them).
    void CreateLyricWindow();
    // Handles every message already queued for this thread (posted work, paints, timers due)
    // and lets the screen show what they drew.
    static void PumpPending();
    // Pumps until `done` holds; false when it did not within a generous bound (a test that
    // waits for the capture timer to fire must not hang when it never does).
    static bool PumpUntil(bool (*done)());

    static RECT WindowRect(HWND window);
    static bool MenuChecked(UINT id);
    static bool MenuGreyed(UINT id);
    static bool Topmost(HWND window);
    // Sends a menu command as choosing it from the context menu does.
    void Command(UINT id);
    // Loads a timeline of the given lines, one second apart from 1 s on.
    static void LoadLines(const std::vector<const char*>& lines);

    HWND window = nullptr;
    HWND host = nullptr; // answers nothing; records the keys posted to it
    static std::vector<KeyMessage> HostKeys;
};

// A plain window of one solid colour, for what the screen shows behind the lyric window; it is
// returned once the screen shows it.
HWND CreateColourWindow(int x, int y, int w, int h, COLORREF colour);
// The pixel at a screen point, as the screen shows it now.
COLORREF ScreenPixel(int x, int y);
// `colour` as a pixel of the screen holds it: itself at 24 and 32 bits, the nearest colour a
// 16-bit display has. What a window painted in `colour` shows, and a copy of the screen holds.
COLORREF AsShown(COLORREF colour);
// The pixel of a bitmap (selected into a memory context for the read).
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
