// The plug-in in the stand-in host, the way a player runs it: songs with lyric files in a fresh
// host folder, plugin.ini written beforehand when a test needs settings, and the lyric window
// found and read from the outside by its class, its rectangle and the screen's pixels.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "host/host.h"

// The lines of a lyric file, each starting at the given whole second.
struct TimedLine {
    int Second;
    const char* Text;
};

// Three songs: the first and the third have lyric files beside them, the second has none.
extern const std::vector<TimedLine> FirstLyric;
extern const std::vector<TimedLine> ThirdLyric;
const int SongSeconds = 60;

class PluginRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the real DLL (true) or the plug-in linked into this program (false), whose records
    // the test can then read and set. The host's folder and playlist are made first.
    PluginModule* Load(bool realDll);
    // A key of the plug-in's section, written before the plug-in starts.
    void WriteSetting(const char* key, const char* value);
    std::string ReadSetting(const char* key);
    std::string SettingsPath() const;
    bool SettingsFileExists() const;

    // Titles of the three songs in the playlist, and the host window's title while one plays.
    static const char* const Titles[3];
    static std::string WindowTitle(int index);

    std::string root;
    std::string pluginFolder;
    std::vector<HostSong> songs;
    bool linked = false;
};

HWND FindLyricWindow();
RECT WindowRect(HWND window);
// Compares two rectangles, naming both when they differ.
::testing::AssertionResult RectIs(const RECT& expected, const RECT& actual);

// How often the host answered `query` since its log was last cleared; Asked: at least once.
int CountAsked(HostQuery query);
bool Asked(HostQuery query);
// Width of the widest line when drawn in the default lyric font (14-pixel bold Arial).
int WidestLine(const std::vector<TimedLine>& lines);
// Number of pixels of `colour` in the rectangle of the window's client area, read through the
// window's own device context: what was drawn into the window, whether or not the display
// server has been sent it yet.
int CountPixels(HWND window, const RECT& clientRect, COLORREF colour);
RECT ClientArea(HWND window);
// Covers the lyric window's client area with `colour`, as nothing of the plug-in would.
void Smear(HWND window, COLORREF colour);

// Writes the lines as a time-tagged text file.
void WriteLyricFile(const std::string& path, const std::vector<TimedLine>& lines);
