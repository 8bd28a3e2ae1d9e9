// The tabbed preferences dialog and its two openers. ConfigureModule (declared with the other
// entry points in plugin/module.h) is the host's opener.
#pragma once
#include <windows.h>

// The lyric window's "&Preferences" command: no load first; after the dialog ran, repaints the
// window and saves all settings.
void RunPreferencesFromMenu(HWND lyricWindow);
