/*
 * Sets up the folders, songs and records a lifecycle test runs on, and reads the lyric window from
 * the outside. SetUp puts the linked plug-in's global records back; Load then creates the host,
 * the lyric files and the playlist and hands the host either the DLL or the linked plug-in. The
 * settings helpers build their path from pluginFolder, which Load fills in, so a test calls Load
 * first, writes its settings next and starts the visualisation last. The free functions keep no
 * state: they work from a window handle, a list of lines or the host's query log.
 */
#include "tests/lifecycle/lifecycle_fixture.h"
#include <cstdio>
#include "display/drawing.h"
#include "lyrics/timeline.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "tests/support/test_files.h"

// Original lines, written for these tests.
const std::vector<TimedLine> FirstLyric = {
    {2, "Morning light on the harbour"},
    {5, "Gulls above the grey stone pier"},
    {8, "Ropes and nets"},
    {11, "Boats come home at noon"},
};
const std::vector<TimedLine> ThirdLyric = {
    {3, "A lamp in the window"},
    {6, "A kettle that sings on the stove, patient and warm all evening long"},
};

const char* const PluginRun::Titles[3] = {"Harbour Morning", "Silent Track", "Kitchen Evening"};

// Playlist numbers count from 1 while index counts from 0: WindowTitle(0) is "1. Harbour Morning -
// Winamp". The index must be 0 to 2, the bounds of Titles.
std::string PluginRun::WindowTitle(int index) {
    return std::to_string(index + 1) + ". " + Titles[index] + " - Winamp";
}

namespace {
// The linked plug-in's settings and state as this program loaded them, restored before every
// test: a missing plugin.ini leaves the record as the last run left it.
SettingsRecord InitialSettings = Settings;
} // namespace

void WriteLyricFile(const std::string& path, const std::vector<TimedLine>& lines) {
    std::string text;
    for (const TimedLine& line : lines) {
        char tag[16];
        // Whole minutes, then the seconds left over, each padded to two digits: Second 65 becomes
        // [01:05].
        snprintf(tag, sizeof tag, "[%02d:%02d]", line.Second / 60, line.Second % 60);
        text += tag;
        text += line.Text;
        text += "\r\n";
    }
    WriteTestFile(path, text);
}

// gtest runs this before each test, and tests that loop over cases call it again after
// HostDestroy, so each pass starts from the same records.
void PluginRun::SetUp() {
    Settings = InitialSettings;
    DisplayState = DisplayStateRecord{};
    LastTitle[0] = '\0';
}

// The host goes first, so that a file the plug-in writes on its way out is removed too. Only the
// linked plug-in needs this: its plugin.ini lies beside this program, where the next test would
// meet it.
void PluginRun::TearDown() {
    HostDestroy();
    if (linked) {
        RemoveTestFile(SettingsPath());
    }
}

PluginModule* PluginRun::Load(bool realDll) {
    linked = !realDll;
    if (realDll) {
        root = NewTestRoot();
        pluginFolder = root + "Plugins\\";
    } else {
        // The linked plug-in's module file is this program: its plugin.ini lies beside it and
        // its host folder is the parent of the program's folder.
        root = HostFolderForLinkedPlugin();
        char program[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        pluginFolder = program;
        // Keeps the last backslash so that file names can be appended directly: C:\build\tests.exe
        // leaves C:\build\.
        pluginFolder.erase(pluginFolder.rfind('\\') + 1);
        RemoveTestFile(SettingsPath());
    }
    if (!HostCreate(root)) {
        return nullptr;
    }
    // A stop that hangs fails its test instead of the whole run.
    HostSetStopLimits(2000, 30000);
    std::string music = NewTestRoot() + "Music\\";
    songs = {
        {music + "Harbour Morning.mp3", Titles[0], SongSeconds},
        {music + "Silent Track.mp3", Titles[1], SongSeconds},
        {music + "Kitchen Evening.mp3", Titles[2], SongSeconds},
    };
    // Only the lyric files are written here; the songs are just paths handed to the host. One .txt
    // and one .lrc bring both extensions into play.
    WriteLyricFile(music + "Harbour Morning.txt", FirstLyric);
    WriteLyricFile(music + "Kitchen Evening.lrc", ThirdLyric);
    HostSetPlaylist(songs, 0);
    if (realDll) {
        return HostLoadPlugin(SORIVEL_DLL_PATH);
    }
    return HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr));
}

std::string PluginRun::SettingsPath() const {
    return pluginFolder + "plugin.ini";
}

bool PluginRun::SettingsFileExists() const {
    return GetFileAttributesA(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PluginRun::WriteSetting(const char* key, const char* value) {
    // Writing a profile string creates the file but not its folder, so the folder has to be there
    // first. If it already exists the call fails and changes nothing.
    CreateDirectoryA(pluginFolder.c_str(), nullptr);
    WritePrivateProfileStringA("Sorivel", key, value, SettingsPath().c_str());
}

std::string PluginRun::ReadSetting(const char* key) {
    char value[300] = {};
    // The default "<missing>" tells a key that was not saved from one saved empty.
    GetPrivateProfileStringA("Sorivel", key, "<missing>", value, sizeof value,
                             SettingsPath().c_str());
    return value;
}

HWND FindLyricWindow() {
    return FindWindowA("Wuno_VisLyric", nullptr);
}

::testing::AssertionResult RectIs(const RECT& expected, const RECT& actual) {
    if (EqualRect(&expected, &actual)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected (" << expected.left << ", " << expected.top << ", " << expected.right
           << ", " << expected.bottom << ") but the window is at (" << actual.left << ", "
           << actual.top << ", " << actual.right << ", " << actual.bottom << ")";
}

int CountAsked(HostQuery query) {
    int count = 0;
    for (const HostLogEntry& entry : HostQueryLog()) {
        count += entry.Query == query ? 1 : 0;
    }
    return count;
}

bool Asked(HostQuery query) {
    return CountAsked(query) > 0;
}

// If the window is gone GetWindowRect fails and the zeros remain.
RECT WindowRect(HWND window) {
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    return rect;
}

int WidestLine(const std::vector<TimedLine>& lines) {
    HFONT font = CreateLyricFont({14, true, false, 0, "Arial"});
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, font);
    int widest = 0;
    for (const TimedLine& line : lines) {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(memory, line.Text, lstrlenA(line.Text), &size);
        if (size.cx > widest) {
            widest = size.cx;
        }
    }
    // A font still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(font);
    return widest;
}

int CountPixels(HWND window, const RECT& clientRect, COLORREF colour) {
    HDC dc = GetDC(window);
    // As the window's pixels hold it: a 16-bit display has only the nearest colour, which
    // SetPixel answers. The pixel is put back at once.
    COLORREF kept = GetPixel(dc, 0, 0);
    colour = SetPixel(dc, 0, 0, colour);
    SetPixel(dc, 0, 0, kept);
    int count = 0;
    // Right and bottom are exclusive: {0, 0, 2, 3} covers 2 x 3 = 6 pixels.
    for (int y = clientRect.top; y < clientRect.bottom; ++y) {
        for (int x = clientRect.left; x < clientRect.right; ++x) {
            if (GetPixel(dc, x, y) == colour) {
                ++count;
            }
        }
    }
    ReleaseDC(window, dc);
    return count;
}

RECT ClientArea(HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    return client;
}

// Paints directly, without a paint message, so the colour stays until the window draws over it.
void Smear(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}
