// What the two halves of the stand-in host share: the window, playlist and plug-in half
// (host.cpp) and the vis thread half (vis_thread.cpp). Everything here is touched on the host's
// main thread, except the playback words, which the vis loop reads.
#pragma once
#include "host/host.h"

// Playback as the vis loop sees it: written on the main thread, read on the vis thread.
extern volatile LONG PlaybackPlaying;
extern volatile LONG PlaybackPaused;
// Set while a configure call runs: the user is in its dialog and time passes, so the vis loop,
// driven step by step, handles posted messages too while it waits for its next control.
extern volatile LONG ConfigureOpen;
// Wakes a waiting vis loop, so that it waits again under the current rules.
void HostWakeVis();

// Pumps the calling thread's messages for `milliseconds` (0: only what is queued now).
void HostPumpFor(DWORD milliseconds);
// The current song's length in seconds as the host answers it.
int HostCurrentLength();
int HostSongCount();
// Number of WM_SIZE messages the host window received with this wParam, since HostCreate.
int HostSizeMessages(WPARAM sizeType);
// Forgets the vis thread's state after HostDestroy ended it.
void HostResetVisThread();

// The module the vis thread is to load: the installed file (loaded by the vis thread itself),
// or the linked header when the file is empty.
struct HostPluginSource {
    std::string File;
    PluginHeader* (*LinkedHeader)();
    HINSTANCE LinkedInstance;
};
HostPluginSource HostSelectedPlugin();
// Module 0 of a header, filled in as the player fills it before initialise or configure.
PluginModule* HostTakeModule(PluginHeader* header, HINSTANCE instance);
// The vis thread has loaded the module: the host's selection load may go.
void HostVisLoaded(PluginModule* module, PluginHeader* header);
// Starts or stops the real-time playback clock and, with it, the scrolling title's timer.
void HostRunClock(bool run);
