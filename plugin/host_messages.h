// Everything the plug-in asks of the host player goes as a window message to its main window.
#pragma once
#include <windows.h>

// Message numbers of the host's query interface (WM_USER with these lParam values).
const UINT HostQueryMessage = WM_USER;
const LPARAM HostQueryVersion = 0;
const LPARAM HostQueryPosition = 105;    // wParam 0: position in ms; wParam 1: length in s
const LPARAM HostQueryPlaylistPos = 120; // writes the playlist file before it answers
const LPARAM HostQueryEntryFile = 211;   // wParam index: address of the entry's path, or null

// Host title into a buffer of at least 260 bytes; at most 254 characters are taken.
void ReadHostTitle(HWND host, char* title);
int QueryPlaybackPosition(HWND host);
int QuerySongLength(HWND host); // whole seconds; callers multiply by 1000
// The song length the host reports, in milliseconds; a length no 32-bit millisecond count
// holds is held at the largest one instead of wrapping negative.
int SongLengthInMs(HWND host);
int QueryHostVersion(HWND host);
int QueryPlaylistPosition(HWND host);
// The address of the entry's zero-terminated path in the host's memory, or null.
const char* QueryPlaylistEntryFile(HWND host, int index);
// Posted, not sent: the host reacts as if the key had been pressed in its own window.
void ForwardKeyToHost(HWND host, UINT message, WPARAM wParam, LPARAM lParam);
