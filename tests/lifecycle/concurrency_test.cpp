// Song changes, minimise and restore of the host window and ticks, all at once: the host's
// thread works on its window while the vis thread is in the middle of its ticks.
#include "tests/lifecycle/lifecycle_fixture.h"
#include "resources/resource.h"

namespace {
const UINT ActMessage = WM_APP + 7;
HWND Actor;
HWND Lyric;
HHOOK Watch;
int TitleQueries;
int Actions;

// Each third title query of a tick sets off the next action. It is posted, so the host's
// thread answers the query first and acts while the vis thread carries on with its tick.
LRESULT CALLBACK WatchQueries(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call->hwnd == HostWindow() && call->message == WM_GETTEXT && ++TitleQueries % 3 == 0) {
            PostMessageA(Actor, ActMessage, 0, 0);
        }
    }
    return CallNextHookEx(Watch, code, wParam, lParam);
}

void Act() {
    switch (Actions++ % 7) {
    case 0:
        ShowWindow(HostWindow(), SW_MINIMIZE);
        break;
    case 1:
        HostSetCurrent((HostCurrent() + 1) % 3);
        break;
    case 2:
        HostSetPosition(HostPosition() + 1700);
        break;
    case 3:
        ShowWindow(HostWindow(), SW_RESTORE);
        break;
    case 4:
        PostMessageA(Lyric, WM_COMMAND, IDM_REFRESH, 0);
        break;
    case 5:
        HostSetCurrent((HostCurrent() + 2) % 3);
        break;
    default:
        // Now and then beyond the song's end, where the tick draws nothing.
        HostSetPosition((HostPosition() * 7 + 3100) % 70000);
        break;
    }
}

LRESULT CALLBACK ActorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ActMessage) {
        Act();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

TEST_F(PluginRun, SongChangesMinimiseRestoreAndTicksTogetherLeaveAWorkingWindow) {
    ASSERT_NE(nullptr, Load(true));
    WriteSetting("AutoMinimize", "1");
    ASSERT_EQ(0, HostStartVis());
    Lyric = FindLyricWindow();
    ASSERT_NE(nullptr, Lyric);

    WNDCLASSA actorClass = {};
    actorClass.lpfnWndProc = ActorProc;
    actorClass.hInstance = GetModuleHandleA(nullptr);
    actorClass.lpszClassName = "SorivelTestActor";
    RegisterClassA(&actorClass);
    Actor = CreateWindowExA(0, actorClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            actorClass.hInstance, nullptr);
    ASSERT_NE(nullptr, Actor);
    TitleQueries = 0;
    Actions = 0;
    Watch = SetWindowsHookExA(WH_CALLWNDPROC, WatchQueries, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, Watch);

    for (int round = 0; round < 60; ++round) {
        ASSERT_EQ(0, HostTick(20)) << "round " << round;
    }
    UnhookWindowsHookEx(Watch);
    for (MSG message; PeekMessageA(&message, Actor, 0, 0, PM_REMOVE);) {
        DispatchMessageA(&message);
    }
    DestroyWindow(Actor);
    UnregisterClassA(actorClass.lpszClassName, actorClass.hInstance);
    EXPECT_GT(Actions, 300);

    // Whatever state the run ended in, the window comes back to the lyric of the current song
    // and still follows the host window.
    HostRestore();
    HostSetCurrent(1);
    ASSERT_EQ(0, HostTick(1));
    HostSetCurrent(0);
    HostSetPosition(5001);
    ASSERT_EQ(0, HostTick(2));
    HostSyncVis();
    const RECT fitted = {50, 50, 50 + WidestLine(FirstLyric) + 22, 250};
    RECT now = WindowRect(Lyric);
    EXPECT_TRUE(EqualRect(&fitted, &now))
        << now.left << "," << now.top << "," << now.right << "," << now.bottom;
    HostMinimize();
    now = WindowRect(Lyric);
    EXPECT_TRUE(IsRectEmpty(&now));
    HostRestore();
    now = WindowRect(Lyric);
    EXPECT_TRUE(EqualRect(&fitted, &now));
    EXPECT_EQ(0, HostTick(1));
}
