// The watch on the host's main window: minimised, restored, closing.
#pragma once
#include <windows.h>

// The WH_CALLWNDPROC callback. It runs on the host window's thread and touches nothing the
// lyric window's thread owns: it raises Quitting when the host window is closed or destroyed,
// and posts HostMinimizedMessage or HostRestoredMessage to the lyric window for a size change.
LRESULT CALLBACK WatchHostWindow(int code, WPARAM wParam, LPARAM lParam);

// Installs the hook on the thread that owns DisplayState.HostWindow only, and stores it in
// HostHook; installs nothing when that window has no thread (a thread id of 0 would watch every
// GUI thread of the desktop).
void InstallHostHook(HINSTANCE instance);
// Takes HostHook (emptying it) and removes the hook; either thread may call it, once wins.
void RemoveHostHook();
