// What the two halves of the stand-in host share: the window and playlist half (host.cpp) and
// the vis thread half (vis_thread.cpp). Everything here is touched on the host's main thread
// only; the vis thread sees the module pointer, which is set before the thread starts.
#pragma once
#include "host/host.h"

// Pumps the calling thread's messages for `milliseconds` (0: only what is queued now).
void HostPumpFor(DWORD milliseconds);
// The current song's length in seconds (0 with an empty playlist).
int HostCurrentLength();
int HostSongCount();
// Number of WM_SIZE messages the host window received with this wParam, since HostCreate.
int HostSizeMessages(WPARAM sizeType);
// Forgets the vis thread's state after HostDestroy ended it.
void HostResetVisThread();
