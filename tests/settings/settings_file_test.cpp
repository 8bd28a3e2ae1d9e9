/*
 * Checks how the settings record is loaded from and saved to an ini file, and how the paths of
 * that file and of the host's folder follow from the module's path. The fixture gives each of its
 * tests a new folder and puts the global record back to its initial state, as load and save work
 * on that one record. A flag chooses between a full pass and a partial one that skips the window
 * group, the first eight keys. The later tests work without the fixture, so the one that changes
 * the record restores it itself.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "plugin/state.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "tests/support/test_files.h"

namespace {
// Taken before any test runs; the record is constant-initialised, so this is its initial state.
const SettingsRecord InitialSettings = Settings;

// Splits at CR LF. A line break at the very end adds no empty line, and a last line without one is
// kept: "a\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = InitialSettings;
        path = NewTestRoot() + "plugin.ini";
    }
    // Full-screen state and the normal rectangle are globals too; left set, they would change what
    // a later full save writes for the window position.
    void TearDown() override {
        Settings = InitialSettings;
        DisplayState.FullScreen = 0;
        NormalWindowRect = RECT{};
        RemoveTestFile(path);
    }
    // The body brings its own line breaks; the section name must match the one the tests pass to
    // load and save.
    void WriteIni(const std::string& body) { WriteTestFile(path, "[Sorivel]\r\n" + body); }

    std::string path;
};

// The section header is element 0, so key n of the file is element n: ScrollMode, the last window
// key, is 8 and Language is 9. A key added or moved here shifts the offset the partial save test
// uses.
const std::vector<std::string> InitialFileLines = {
    "[Sorivel]",
    "Screen_x=50",
    "Screen_y=50",
    "Screen_w=380",
    "Screen_h=200",
    "AlwaysOnTop=0",
    "Border=1",
    "Transparent=0",
    "ScrollMode=0",
    "Language=0",
    "FontName=Arial",
    "FontSize=14",
    "Bold=1",
    "Italic=0",
    "Alignment=0",
    "LineSpace=1",
    "Background=0",
    "Active=16776960",
    "Inactive=8421504",
    "WithinMP3=1",
    "SameDir=1",
    "LyricDir=C:\\",
    "MP3LastPath=0",
    "HideNoLyric=0",
    "AutoMinimize=0",
    "AutoFitToText=1",
    "CenterH=0",
    "CenterV=0",
    "CustomPathEnabled=1",
};

TEST_F(SettingsFile, FullLoadWithoutFileKeepsInitialValuesAndFullSaveWritesEveryKeyInOrder) {
    LoadSettingsFromFile(path.c_str(), "Sorivel", true);
    // A byte comparison also covers what lies behind the terminators in the text fields.
    EXPECT_EQ(0, memcmp(&InitialSettings, &Settings, sizeof Settings));

    SaveSettingsToFile(path.c_str(), "Sorivel", true);
    EXPECT_EQ(InitialFileLines, Lines(ReadTestFile(path)));
}

struct BoundCase {
    const char* line;
    // The member pointer lets one loop check different int fields. In each row the value before
    // differs from the expected one, so a load that leaves the field alone fails.
    int SettingsRecord::*field;
    int before;
    int expected;
};

// Only a zero width or height is replaced, by 380 or 200; negative ones are kept, as is a zero
// Screen_x. ScrollMode outside 0 to 1, Alignment outside 0 to 2 and Language outside 0 to 16
// become 0, with both edges tried. MP3LastPath has no lower bound at zero.
TEST_F(SettingsFile, LoadBringsSizesModesAlignmentAndLanguageIntoRange) {
    const BoundCase cases[] = {
        {"Screen_w=0", &SettingsRecord::Screen_w, 500, 380},
        {"Screen_h=0", &SettingsRecord::Screen_h, 500, 200},
        {"Screen_w=-5", &SettingsRecord::Screen_w, 500, -5},
        {"Screen_h=-1", &SettingsRecord::Screen_h, 500, -1},
        {"Screen_x=0", &SettingsRecord::Screen_x, 500, 0},
        {"ScrollMode=2", &SettingsRecord::ScrollMode, 1, 0},
        {"ScrollMode=-1", &SettingsRecord::ScrollMode, 1, 0},
        {"ScrollMode=1", &SettingsRecord::ScrollMode, 0, 1},
        {"Alignment=3", &SettingsRecord::Alignment, 1, 0},
        {"Alignment=-1", &SettingsRecord::Alignment, 1, 0},
        {"Alignment=2", &SettingsRecord::Alignment, 0, 2},
        {"Language=17", &SettingsRecord::Language, 3, 0},
        {"Language=-1", &SettingsRecord::Language, 3, 0},
        {"Language=16", &SettingsRecord::Language, 0, 16},
        {"MP3LastPath=-4", &SettingsRecord::MP3LastPath, 0, -4},
    };
    for (const BoundCase& c : cases) {
        Settings.*c.field = c.before;
        WriteIni(std::string(c.line) + "\r\n");
        // The load has to be a full one, since the Screen keys and ScrollMode belong to the window
        // group that a partial load skips.
        LoadSettingsFromFile(path.c_str(), "Sorivel", true);
        EXPECT_EQ(c.expected, Settings.*c.field) << c.line;
    }
}

TEST_F(SettingsFile, PartialLoadLeavesTheWindowGroupAlone) {
    WriteIni("Screen_x=700\r\nScreen_w=0\r\nScrollMode=1\r\nBorder=0\r\nFontSize=20\r\n");
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    EXPECT_EQ(50, Settings.Screen_x);
    EXPECT_EQ(380, Settings.Screen_w);
    EXPECT_EQ(0, Settings.ScrollMode);
    EXPECT_EQ(1, Settings.Border);
    EXPECT_EQ(20, Settings.FontSize);
}

TEST_F(SettingsFile, PartialSaveWritesKeysNineToTwentyEightAndNoWindowKey) {
    WriteIni("Screen_x=700\r\n");
    // These values differ from the file's, so a window key written by mistake would show as a
    // changed or an added line.
    Settings.Screen_x = 5;
    Settings.Screen_y = 6;
    SaveSettingsToFile(path.c_str(), "Sorivel", false);

    std::vector<std::string> expected = {"[Sorivel]", "Screen_x=700"};
    // Skips the header and the eight window keys; the 20 remaining keys follow the untouched
    // Screen_x line.
    expected.insert(expected.end(), InitialFileLines.begin() + 9, InitialFileLines.end());
    EXPECT_EQ(expected, Lines(ReadTestFile(path)));
}

// A missing number keeps what the record holds, here 30, but a missing text key overwrites the
// record with "Arial" or "C:\\", whatever was there.
TEST_F(SettingsFile, MissingTextKeysResetToFixedDefaultsWhileMissingNumbersStay) {
    lstrcpynA(Settings.FontName, "Courier New", sizeof Settings.FontName);
    lstrcpynA(Settings.LyricDir, "D:\\Lyrics", sizeof Settings.LyricDir);
    Settings.FontSize = 30;
    WriteIni("Bold=0\r\n");
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    EXPECT_STREQ("Arial", Settings.FontName);
    EXPECT_STREQ("C:\\", Settings.LyricDir);
    EXPECT_EQ(30, Settings.FontSize);
    EXPECT_EQ(0, Settings.Bold);
}

TEST_F(SettingsFile, OverlongTextsAreCutToTheirFieldsAndTerminated) {
    const std::string longText(1000, 'x');
    WriteIni("FontName=" + longText + "\r\nLyricDir=" + longText + "\r\n");
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    // FontName keeps 255 characters and LyricDir 259, each with a terminator behind them.
    EXPECT_EQ(std::string(255, 'x'), Settings.FontName);
    EXPECT_EQ(std::string(259, 'x'), Settings.LyricDir);
}

TEST_F(SettingsFile, ColoursRoundTripAsSignedDecimal) {
    Settings.Background = 0x00FFFFFF;
    Settings.Active = 0x000000FF;
    SaveSettingsToFile(path.c_str(), "Sorivel", false);
    std::string bytes = ReadTestFile(path);
    // The line breaks on both sides make the search match the whole line, not the start of a
    // longer number.
    EXPECT_NE(std::string::npos, bytes.find("\r\nBackground=16777215\r\n"));
    EXPECT_NE(std::string::npos, bytes.find("\r\nActive=255\r\n"));
    // Puts other colours in place first, so the values checked below can only come from the file.
    Settings = InitialSettings;
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    EXPECT_EQ(0x00FFFFFFu, Settings.Background);
    EXPECT_EQ(0x000000FFu, Settings.Active);
}

// While full screen is on, the record holds the full-screen size, but the file must get the normal
// view: width 310 - 10 = 300 and height 245 - 20 = 225. The save must not write those values back
// into the record.
TEST_F(SettingsFile, FullScreenSaveWritesTheNormalViewRectangleAndKeepsTheFields) {
    DisplayState.FullScreen = 1;
    NormalWindowRect = RECT{10, 20, 310, 245};
    Settings.Screen_x = 0;
    Settings.Screen_y = 0;
    Settings.Screen_w = 1024;
    Settings.Screen_h = 768;
    SaveSettingsToFile(path.c_str(), "Sorivel", true);

    std::vector<std::string> lines = Lines(ReadTestFile(path));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ("Screen_x=10", lines[1]);
    EXPECT_EQ("Screen_y=20", lines[2]);
    EXPECT_EQ("Screen_w=300", lines[3]);
    EXPECT_EQ("Screen_h=225", lines[4]);
    EXPECT_EQ(0, Settings.Screen_x);
    EXPECT_EQ(1024, Settings.Screen_w);
    EXPECT_EQ(768, Settings.Screen_h);
}

TEST_F(SettingsFile, CustomPathEnabledIsStoredAndOldFilesLoadTheCurrentValue) {
    WriteIni("SameDir=0\r\n");
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    // The file has no such key, so the value already in the record, 1, stays.
    EXPECT_EQ(1, Settings.CustomPathEnabled);

    Settings.CustomPathEnabled = 0;
    SaveSettingsToFile(path.c_str(), "Sorivel", false);
    // Set to the opposite of what was saved, so the 0 below proves that the key was read.
    Settings.CustomPathEnabled = 1;
    LoadSettingsFromFile(path.c_str(), "Sorivel", false);
    EXPECT_EQ(0, Settings.CustomPathEnabled);
}

TEST_F(SettingsFile, OtherSectionsAreLeftAlone) {
    WriteTestFile(path, "[Other]\r\nFontName=Keep\r\n");
    SaveSettingsToFile(path.c_str(), "Sorivel", true);
    char other[32];
    // The same key name exists in both sections; an empty answer here would mean the save had
    // dropped the other one.
    GetPrivateProfileStringA("Other", "FontName", "", other, sizeof other, path.c_str());
    EXPECT_STREQ("Keep", other);
}

struct ModulePathCase {
    const char* modulePath;
    const char* settingsPath;
    const char* hostDirectory;
};

// The settings path swaps the file name for plugin.ini; the host directory drops the file name and
// the folder above it. With a single backslash nothing is left, so the directory is empty, and
// with none the input comes back whole.
TEST(ModulePaths, SettingsPathAndHostDirectoryFollowTheBackslashes) {
    const ModulePathCase cases[] = {
        {"C:\\Player\\Plugins\\vis_sorivel.dll", "C:\\Player\\Plugins\\plugin.ini", "C:\\Player\\"},
        {"C:\\A\\B\\C\\Plugins\\vis.dll", "C:\\A\\B\\C\\Plugins\\plugin.ini", "C:\\A\\B\\C\\"},
        {"C:\\vis_sorivel.dll", "C:\\plugin.ini", ""},
        {"vis_sorivel.dll", "plugin.ini", "vis_sorivel.dll"},
        {"\\\\server\\share\\Plugins\\vis.dll", "\\\\server\\share\\Plugins\\plugin.ini",
         "\\\\server\\share\\"},
    };
    for (const ModulePathCase& c : cases) {
        // Filled beforehand, so a function that writes nothing cannot pass, not even where an
        // empty result is expected.
        char settingsPath[PathBufferSize] = "unchanged";
        EXPECT_TRUE(SettingsFilePathFromModulePath(c.modulePath, settingsPath)) << c.modulePath;
        EXPECT_STREQ(c.settingsPath, settingsPath) << c.modulePath;
        char hostDirectory[PathBufferSize] = "unchanged";
        ComputeHostDirectory(c.modulePath, hostDirectory, sizeof hostDirectory);
        EXPECT_STREQ(c.hostDirectory, hostDirectory) << c.modulePath;
    }
}

TEST(ModulePaths, AFolderTooDeepForThePluginIniNameIsRefusedNotCut) {
    // 250 characters of folder with its backslash: "plugin.ini" would need 261 bytes.
    std::string deep = "C:\\" + std::string(246, 'd') + "\\vis.dll";
    char settingsPath[PathBufferSize] = "unchanged";
    EXPECT_FALSE(SettingsFilePathFromModulePath(deep.c_str(), settingsPath));
    // A refusal also empties the buffer, so no earlier path is left in it.
    EXPECT_STREQ("", settingsPath);

    // One character less and it fits exactly: 249 + 10 characters and the terminator.
    std::string fits = "C:\\" + std::string(245, 'd') + "\\vis.dll";
    EXPECT_TRUE(SettingsFilePathFromModulePath(fits.c_str(), settingsPath));
    EXPECT_EQ(259, lstrlenA(settingsPath));
}

TEST(ModuleSettings, TheModulesOwnFileLocatesPluginIniAndBothFormsUseIt) {
    // The module instance here is this test program: plugin.ini beside it. A section of this
    // run's own keeps the file's other contents untouched; it is removed at the end.
    char exePath[MAX_PATH];
    GetModuleFileNameA(nullptr, exePath, sizeof exePath);
    std::string expected = exePath;
    expected = expected.substr(0, expected.rfind('\\') + 1) + "plugin.ini";

    char section[64];
    // Process id and tick count keep the section apart from those of other runs that use the same
    // file.
    wsprintfA(section, "SettingsTest-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    PluginModule module{};
    // The module's description serves as the section name in the file.
    module.Description = section;
    module.ModuleInstance = GetModuleHandleA(nullptr);

    char path[PathBufferSize];
    SettingsFilePath(&module, path);
    EXPECT_STREQ(expected.c_str(), path);

    const SettingsRecord saved = Settings;
    Settings.FontSize = 33;
    Settings.Screen_x = 123;
    SaveSettings(&module, true);
    // Both fields are moved away from the saved values, so each load shows what it reads: the
    // partial one brings back FontSize 33 but leaves Screen_x at 50, and the full one brings back
    // 123.
    Settings.FontSize = 14;
    Settings.Screen_x = 50;
    LoadSettings(&module, false);
    EXPECT_EQ(33, Settings.FontSize);
    EXPECT_EQ(50, Settings.Screen_x);
    LoadSettings(&module, true);
    EXPECT_EQ(123, Settings.Screen_x);
    Settings = saved;
    // A null key name deletes the whole section, not just one entry.
    WritePrivateProfileStringA(section, nullptr, nullptr, path);
}

TEST(Charsets, LanguageOutsideTheTableSelectsTheWesternRow) {
    // Valid languages run from 0 to 16, so -1 and 17 are the nearest values outside on either
    // side.
    EXPECT_EQ(0, CharsetOfLanguage(-1));
    EXPECT_EQ(0, CharsetOfLanguage(17));
    EXPECT_EQ(255, CharsetOfLanguage(16));
    EXPECT_EQ(238, CharsetOfLanguage(1));
    // The name is compared letter by letter, its spelling included.
    EXPECT_STREQ("Japanesse (Shift_JIS)", CharsetTable[2].Name);
    EXPECT_EQ(6u, TextAlignTable[1]);
}
} // namespace
