// The state every dialog test starts from and leaves behind: initial settings, no settings
// file, a current song title, and no drawing objects or lyric window left over.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "tests/prefs/dialog_driver.h"

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the dialog through `by` and fails the test when it does not come up.
    void Open(OpenedBy by = OpenedBy::Configure);
    // Presses one of the frame's buttons and waits for the opener to return when it closes.
    void Press(int buttonId);
    HWND Page(int controlId) { return PageHolding(run.Dialog, controlId); }

    OpenerRun run = {};
};

// What `window`'s client area shows now, read back from the screen: 0x00RRGGBB pixels, row by
// row; `width` and `height` get its size.
std::vector<DWORD> ReadWindowPixels(HWND window, int* width, int* height);

// Cancels the dialog of `run` and keeps the stand-in host's plug-in ticking until the opener
// has returned: configure's last save waits for the vis thread's next safe point.
void CloseWhileTicking(OpenerRun* run);

// The key names of plugin.ini's lines, in file order (the section line excluded).
std::vector<std::string> SavedKeys();
int SavedNumber(const char* key);
extern const char CurrentSong[];
