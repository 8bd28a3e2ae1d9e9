#include "plugin/host_messages.h"
#include "plugin/clamp.h"

void ReadHostTitle(HWND host, char* title) {
    // wParam 255 lets the host write at most 254 characters and the terminator; the buffer
    // is emptied first so a host that answers nothing leaves an empty title.
    title[0] = '\0';
    SendMessageA(host, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(title));
    title[254] = '\0';
}

int QueryPlaybackPosition(HWND host) {
    return static_cast<int>(SendMessageA(host, HostQueryMessage, 0, HostQueryPosition));
}

int QuerySongLength(HWND host) {
    return static_cast<int>(SendMessageA(host, HostQueryMessage, 1, HostQueryPosition));
}

int SongLengthInMs(HWND host) {
    return ClampToInt(static_cast<long long>(QuerySongLength(host)) * 1000);
}

int QueryHostVersion(HWND host) {
    return static_cast<int>(SendMessageA(host, HostQueryMessage, 0, HostQueryVersion));
}

int QueryPlaylistPosition(HWND host) {
    return static_cast<int>(SendMessageA(host, HostQueryMessage, 0, HostQueryPlaylistPos));
}

const char* QueryPlaylistEntryFile(HWND host, int index) {
    return reinterpret_cast<const char*>(
        SendMessageA(host, HostQueryMessage, static_cast<WPARAM>(index), HostQueryEntryFile));
}

void ForwardKeyToHost(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageA(host, message, wParam, lParam);
}
