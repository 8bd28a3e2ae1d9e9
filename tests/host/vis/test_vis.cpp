// A minimal vis plug-in: it runs the entry points as a real plug-in does (a window of its own
// on the initialising thread, a hook on the host window, queries every tick) and records what
// it sees, so the host's tests can check how the host drives it.
#include "tests/host/vis/test_vis.h"
#include "plugin/host_messages.h"
#include "plugin/module.h"

namespace {
// Counts and samples each call the host makes into a shared record that the tests read. Initialise
// creates a window and a message hook, Render and the hook post messages to that window, and the
// window procedure counts those that arrive. A posted count that lags behind its source therefore
// shows that the initialising thread is not dispatching messages. Quit takes down what Initialise
// set up, so the two belong on the same thread.
const char WindowClass[] = "SorivelTestVis";
const UINT TickWork = WM_APP + 1;
const UINT HookWork = WM_APP + 2;

// The test program's record when it exports one, else one of the DLL's own.
TestVisRecord OwnRecord;
// Bound once while the DLL's statics are initialised, so every later call writes to the same
// record.
TestVisRecord& Record = []() -> TestVisRecord& {
    TestVisRecordFunction recordOf = reinterpret_cast<TestVisRecordFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), TestVisRecordExport)));
    return recordOf ? *recordOf() : OwnRecord;
}();
HWND Window;
HHOOK Hook;
HWND Host;

LRESULT CALLBACK TestVisWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TickWork:
        ++Record.TickPostsHandled;
        return 0;
    case HookWork:
        ++Record.HookWorkHandled;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK WatchHost(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The hook is installed for thread 0, which covers other threads' windows too, hence the
    // comparison with Host. A negative code must be passed on unexamined.
    if (code >= 0 && call->hwnd == Host) {
        if (call->message == WM_SIZE) {
            // Any size change other than minimising counts as a restore, including a maximise or a
            // plain resize.
            ++(call->wParam == SIZE_MINIMIZED ? Record.MinimizeSeen : Record.RestoreSeen);
            PostMessageA(Window, HookWork, 0, 0);
        } else if (call->message == WM_CLOSE) {
            ++Record.CloseSeen;
            PostMessageA(Window, HookWork, 0, 0);
        }
    }
    return CallNextHookEx(Hook, code, wParam, lParam);
}

void Configure(PluginModule* module) {
    Record.ConfigureThread = GetCurrentThreadId();
    ++Record.Configures;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module->ModuleInstance, path, MAX_PATH);
    // GetModuleHandleA finds only modules already loaded and adds no reference, so the check does
    // not itself keep the DLL loaded.
    Record.ConfigureSawLoaded = GetModuleHandleA(path) == module->ModuleInstance;
}

int Initialise(PluginModule* module) {
    Record.InitialiseThread = GetCurrentThreadId();
    ++Record.Initialises;
    // A refusal returns before the window and hook exist, so it leaves nothing to undo.
    if (Record.InitialiseAnswer != 0) {
        return Record.InitialiseAnswer;
    }
    Host = module->HostWindow;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestVisWindowProc;
    windowClass.hInstance = module->ModuleInstance;
    windowClass.lpszClassName = WindowClass;
    RegisterClassA(&windowClass);
    Window = CreateWindowExA(WS_EX_TOOLWINDOW, WindowClass, "test vis", WS_POPUP, 0, 0, 10, 10,
                             nullptr, nullptr, module->ModuleInstance, nullptr);
    Hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchHost, module->ModuleInstance, 0);
    return 0;
}

int Render(PluginModule* module) {
    ++Record.Ticks;
    ReadHostTitle(module->HostWindow, Record.TitleAtLastTick);
    Record.PositionAtLastTick = QueryPlaybackPosition(module->HostWindow);
    Record.LengthAtLastTick = QuerySongLength(module->HostWindow);
    PostMessageA(Window, TickWork, 0, 0);
    if (Record.PostQuitAtTick > 0 && Record.Ticks == Record.PostQuitAtTick) {
        PostQuitMessage(0);
    }
    // With QuitAfterTicks at 3, ticks 1 and 2 answer 0, and tick 3 and later ones answer 1.
    return Record.QuitAfterTicks > 0 && Record.Ticks >= Record.QuitAfterTicks ? 1 : 0;
}

void Quit(PluginModule* module) {
    if (Record.QuitAsksVersion) {
        Record.VersionAtQuit = QueryHostVersion(module->HostWindow);
    }
    Record.QuitThread = GetCurrentThreadId();
    ++Record.Quits;
    // The hook goes first so that it cannot post to a destroyed window. The class can be
    // unregistered only once its window is gone.
    UnhookWindowsHookEx(Hook);
    DestroyWindow(Window);
    UnregisterClassA(WindowClass, module->ModuleInstance);
}

PluginModule Module = {"Test vis", nullptr, nullptr, 0,         0,          25,     25,   0,
                       2,          {},      {},      Configure, Initialise, Render, Quit, nullptr};

PluginModule* ModuleAt(int index) {
    return index == 0 ? &Module : nullptr;
}

PluginHeader Header = {0x101, "Test vis", ModuleAt};
} // namespace

extern "C" __declspec(dllexport) PluginHeader* winampVisGetHeader() {
    return &Header;
}
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_DETACH) {
        Record.UnloadThread = GetCurrentThreadId();
        ++Record.Unloads;
    }
    return TRUE;
}
