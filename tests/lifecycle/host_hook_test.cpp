// Which thread the hook on the host window watches: the host window's own, and none at all when
// that thread cannot be known.
#include <gtest/gtest.h>
#include <windows.h>
#include "plugin/host_hook.h"
#include "plugin/state.h"

namespace {
const char WatchedClass[] = "SorivelHookTestWindow";

// Keeps its window on WM_CLOSE, so the same window can be closed again.
LRESULT CALLBACK KeepOpen(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = KeepOpen;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WatchedClass;
    RegisterClassA(&windowClass); // fails harmlessly once registered
    return CreateWindowExA(0, WatchedClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// A host thread of its own: makes its window, then pumps until told to quit.
HWND HostThreadWindow;
HANDLE HostThreadReady;

DWORD WINAPI HostThread(void*) {
    HostThreadWindow = MakeWindow();
    SetEvent(HostThreadReady);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    DestroyWindow(HostThreadWindow);
    return 0;
}

class HostHookScope : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayState = DisplayStateRecord{};
        HostThreadReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, HostThread, nullptr, 0, &threadId);
        ASSERT_NE(nullptr, thread);
        WaitForSingleObject(HostThreadReady, INFINITE);
        ASSERT_NE(nullptr, HostThreadWindow);
        own = MakeWindow();
        ASSERT_NE(nullptr, own);
    }
    void TearDown() override {
        RemoveHostHook();
        PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(HostThreadReady);
        DestroyWindow(own);
        DisplayState = DisplayStateRecord{};
    }

    // Whether the hook saw a close of `window` while it stood as the host window.
    static bool SeesCloseOf(HWND window) {
        DisplayState.HostWindow = window;
        InterlockedExchange(&DisplayState.Quitting, 0);
        SendMessageA(window, WM_CLOSE, 0, 0);
        return DisplayState.Quitting != 0;
    }

    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HWND own = nullptr; // a window of the installing thread
};
} // namespace

TEST_F(HostHookScope, WatchesTheHostWindowsThreadOnly) {
    // Installed from this thread for a host window that another thread owns, as the vis thread
    // installs it for the player's main window.
    DisplayState.HostWindow = HostThreadWindow;
    InstallHostHook(GetModuleHandleA(nullptr));
    ASSERT_NE(nullptr, DisplayState.HostHook);
    EXPECT_TRUE(SeesCloseOf(HostThreadWindow));
    // The installing thread's own messages are not watched: a hook for every thread would see
    // this close once the window stood as the host window.
    EXPECT_FALSE(SeesCloseOf(own));
}

TEST_F(HostHookScope, InstallsNothingWhenTheHostWindowsThreadIsUnknown) {
    HWND gone = MakeWindow();
    DestroyWindow(gone);
    for (HWND host : {static_cast<HWND>(nullptr), gone}) {
        DisplayState.HostWindow = host;
        InstallHostHook(GetModuleHandleA(nullptr));
        EXPECT_EQ(nullptr, DisplayState.HostHook) << host;
    }
}
