// Opens the preferences dialog the way the plug-in's two openers do, each on a thread of its
// own as the host's main thread or the vis thread would, and works it from the test's thread
// with the messages a user's clicks and keys produce.
#pragma once
#include <windows.h>
#include <string>
#include "plugin/module.h"

enum class OpenedBy {
    Configure, // ConfigureModule, owned by a stand-in host window
    Menu,      // RunPreferencesFromMenu, from a stand-in lyric window
    Host,      // the stand-in host's configure call, on the thread that made the host
};

struct OpenerRun {
    OpenedBy By;
    // For Configure: the module's instance (default: this program, which holds the templates).
    HINSTANCE Instance;
    HANDLE Thread;
    DWORD ThreadId;
    HWND Owner;  // the window the opener hands the dialog as its owner
    HWND Dialog; // the preferences dialog, or the error box when the dialog failed
    // Menu only: the lyric window's whole client area was waiting to be repainted when the
    // opener returned.
    bool LyricWindowInvalidAfter;
};

// The module record both openers use: description "Sorivel", this program's instance.
PluginModule* TestModule();
// plugin.ini beside this program, where the openers' saves go.
std::string TestSettingsPath();

// Starts the opener and waits (generously) until its dialog is on screen; false when none
// appeared. `caption` is the window to wait for. `waiting`, when given, runs on the calling
// thread while it waits (a host that keeps the plug-in ticking).
bool StartOpener(OpenerRun* run, const char* caption = "Sorivel - Preferences",
                 void (*waiting)() = nullptr);
// Waits for the opener to return after its dialog was closed.
bool FinishOpener(OpenerRun* run);

HWND TabControlOf(HWND dialog);
// Selects a tab as a click on it does: the selection, then the change notification.
void SelectTab(HWND dialog, int index);
// The page (a child dialog of the frame) that holds the control `controlId`.
HWND PageHolding(HWND dialog, int controlId);
void Click(HWND parent, int id);
void TypeInto(HWND parent, int id, const char* text);
// Clicks a spin control's up or down arrow once, as a mouse press and release on it do.
void ClickSpinArrow(HWND page, int spinId, bool up);
// Picks an entry of a drop-down list and reports the choice to its page as the list does.
void ChooseFromList(HWND page, int comboId, int index);
std::string TextOf(HWND parent, int id);
bool IsTicked(HWND page, int id);
