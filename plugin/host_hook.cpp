#include "plugin/host_hook.h"
#include "display/lyric_window.h"
#include "plugin/state.h"
#include "settings/settings.h"

LRESULT CALLBACK WatchHostWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) {
        return CallNextHookEx(DisplayState.HostHook, code, wParam, lParam);
    }
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    HWND host = DisplayState.HostWindow;
    // Read once: the lyric window's thread may empty it at any moment, and a post to a null
    // window would land in this (the host's) thread's own queue.
    HWND lyricWindow = DisplayState.LyricWindow;
    if (call != nullptr && host != nullptr && call->hwnd == host) {
        switch (call->message) {
        case WM_SIZE:
            // Size changes count only while AutoMinimize is on. The lyric window's thread owns
            // the flags and the geometry, so the hide or refit is handed to it; it checks the
            // view and the flags again when it runs.
            if (Settings.AutoMinimize && lyricWindow != nullptr) {
                PostMessageA(lyricWindow,
                             call->wParam == SIZE_MINIMIZED ? HostMinimizedMessage
                                                            : HostRestoredMessage,
                             0, 0);
            }
            break;
        case WM_CLOSE:
        case WM_DESTROY:
            InterlockedExchange(&DisplayState.Quitting, 1);
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(DisplayState.HostHook, code, wParam, lParam);
}

void InstallHostHook(HINSTANCE instance) {
    DWORD thread = GetWindowThreadProcessId(DisplayState.HostWindow, nullptr);
    if (thread == 0) {
        return;
    }
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchHostWindow, instance, thread);
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&DisplayState.HostHook), hook);
}

void RemoveHostHook() {
    HHOOK hook = static_cast<HHOOK>(InterlockedExchangePointer(
        reinterpret_cast<void* volatile*>(&DisplayState.HostHook), nullptr));
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
    }
}
