/*
 * Runs a chosen opener of the preferences dialog on a thread of its own and works the dialog from
 * the calling thread. StartOpener creates the thread and polls its windows until one with the
 * wanted caption is visible; the control helpers then send it messages, and FinishOpener waits for
 * the thread and closes its handle. Both threads use the same OpenerRun, so it has to outlive the
 * opener. Owner can be read once the dialog is up, LyricWindowInvalidAfter not before FinishOpener
 * has returned true.
 */
#include "tests/prefs/dialog_driver.h"
#include <commctrl.h>
#include "host/host.h"
#include "plugin/state.h"
#include "settings/preferences.h"

namespace {

const char TestDescription[] = "Sorivel";
PluginModule Module = {};

// Passed through the enumeration's LPARAM: Caption goes in, and Found stays null unless a window
// matches.
struct FindRequest {
    const char* Caption;
    HWND Found;
};

BOOL CALLBACK MatchVisibleCaption(HWND window, LPARAM lParam) {
    FindRequest* request = reinterpret_cast<FindRequest*>(lParam);
    char caption[128] = "";
    GetWindowTextA(window, caption, sizeof caption);
    // A dialog exists before it is shown, so the caption alone is not enough: the test must not
    // start work on one still being set up.
    if (IsWindowVisible(window) && lstrcmpA(caption, request->Caption) == 0) {
        request->Found = window;
        return FALSE;
    }
    return TRUE;
}

// The predefined STATIC class saves registering one. The window belongs to the calling thread,
// which is also the one that has to destroy it.
HWND MakeStandIn(const char* title, int x, int y) {
    return CreateWindowExA(0, "STATIC", title, WS_POPUP | WS_VISIBLE, x, y, 120, 80, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

DWORD WINAPI RunOpener(void* argument) {
    OpenerRun* run = static_cast<OpenerRun*>(argument);
    if (run->By == OpenedBy::Host) {
        // This thread is the host's main thread: it makes the host window, takes the plug-in's
        // own module record from its header, and runs configure.
        HostCreate(HostFolderForLinkedPlugin());
        HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr));
        // Recorded before configure runs, because that call lasts as long as the dialog and the
        // test compares the owner while it is open.
        run->Owner = HostWindow();
        HostConfigure();
        HostDestroy();
        return 0;
    }
    if (run->By == OpenedBy::Configure) {
        HWND host = MakeStandIn("Stand-in host", 0, 0);
        run->Owner = host;
        // A copy, so the host window and instance set below do not reach the record that
        // TestModule hands to other callers.
        PluginModule module = *TestModule();
        module.HostWindow = host;
        if (run->Instance != nullptr) {
            module.ModuleInstance = run->Instance;
        }
        ConfigureModule(&module);
        DestroyWindow(host);
        return 0;
    }
    // The lyric window lives on the thread that runs its menu, as on the vis thread.
    HWND lyric = MakeStandIn("Stand-in lyrics", 760, 560);
    PluginModule module = *TestModule();
    if (run->Instance != nullptr) {
        module.ModuleInstance = run->Instance;
    }
    // The window's user data points at a local of this function, so the window has to be destroyed
    // before the function returns.
    SetWindowLongA(lyric, GWL_USERDATA, reinterpret_cast<LONG>(&module));
    run->Owner = lyric;
    ModuleInstance = module.ModuleInstance;
    DisplayState.LyricWindow = lyric;
    // Uses up the paint pending since creation; otherwise the check after the opener could mistake
    // it for a repaint the opener asked for.
    UpdateWindow(lyric);
    RunPreferencesFromMenu(lyric);
    RECT client, update;
    // Only an update area equal to the client area counts, here 120 by 80 as the popup has no
    // border; a partial repaint gives false. This has to be read before the window is destroyed.
    GetClientRect(lyric, &client);
    run->LyricWindowInvalidAfter =
        GetUpdateRect(lyric, &update, FALSE) && EqualRect(&client, &update);
    DisplayState.LyricWindow = nullptr;
    DestroyWindow(lyric);
    return 0;
}

} // namespace

PluginModule* TestModule() {
    Module.Description = TestDescription;
    Module.ModuleInstance = GetModuleHandleA(nullptr);
    return &Module;
}

std::string TestSettingsPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    // For "C:\out\t.exe" rfind gives 6, so seven characters, "C:\out\", are kept. Without a
    // backslash npos + 1 wraps to 0 and the bare file name remains.
    return folder.substr(0, folder.rfind('\\') + 1) + "plugin.ini";
}

// By and Instance must be set by the caller; the other fields are filled here. When false is
// returned after the thread was created, Thread stays open and FinishOpener is still due.
bool StartOpener(OpenerRun* run, const char* caption, void (*waiting)()) {
    run->Dialog = nullptr;
    run->Owner = nullptr;
    run->LyricWindowInvalidAfter = false;
    run->Thread = CreateThread(nullptr, 0, RunOpener, run, 0, &run->ThreadId);
    if (run->Thread == nullptr) {
        return false;
    }
    // Generous: the first dialog of a Wine process takes a while to come up.
    for (int waited = 0; waited < 20000; waited += 10) {
        FindRequest request = {caption, nullptr};
        EnumThreadWindows(run->ThreadId, MatchVisibleCaption, reinterpret_cast<LPARAM>(&request));
        if (request.Found != nullptr) {
            run->Dialog = request.Found;
            return true;
        }
        if (waiting != nullptr) {
            waiting();
        }
        if (WaitForSingleObject(run->Thread, 10) == WAIT_OBJECT_0) {
            return false; // the opener returned without showing anything
        }
    }
    return false;
}

// False means the thread was still running after 20 seconds. The handle is closed and cleared
// either way, so this must be called once per started opener.
bool FinishOpener(OpenerRun* run) {
    bool ended = WaitForSingleObject(run->Thread, 20000) == WAIT_OBJECT_0;
    CloseHandle(run->Thread);
    run->Thread = nullptr;
    return ended;
}

HWND TabControlOf(HWND dialog) {
    return FindWindowExA(dialog, nullptr, "SysTabControl32", nullptr);
}

void SelectTab(HWND dialog, int index) {
    HWND tabs = TabControlOf(dialog);
    SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    // TCM_SETCURSEL does not send TCN_SELCHANGE, so without this message the tab would change but
    // the dialog would not hear of it.
    NMHDR header = {};
    header.hwndFrom = tabs;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(tabs));
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Walks the child dialogs, passing the last one found to continue after it. Visibility is not
// tested, so pages behind other tabs are found too; null means no page has the control.
HWND PageHolding(HWND dialog, int controlId) {
    for (HWND child = FindWindowExA(dialog, nullptr, "#32770", nullptr); child != nullptr;
         child = FindWindowExA(dialog, child, "#32770", nullptr)) {
        if (GetDlgItem(child, controlId) != nullptr) {
            return child;
        }
    }
    return nullptr;
}

void Click(HWND parent, int id) {
    SendMessageA(GetDlgItem(parent, id), BM_CLICK, 0, 0);
}

void TypeInto(HWND parent, int id, const char* text) {
    SendMessageA(GetDlgItem(parent, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void ClickSpinArrow(HWND page, int spinId, bool up) {
    HWND spin = GetDlgItem(page, spinId);
    RECT area = {};
    GetClientRect(spin, &area);
    // A vertical spin's up arrow is its upper half.
    LPARAM point = MAKELPARAM(area.right / 2, up ? area.bottom / 4 : area.bottom * 3 / 4);
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(spin, WM_LBUTTONUP, 0, point);
}

void ChooseFromList(HWND page, int comboId, int index) {
    HWND combo = GetDlgItem(page, comboId);
    SendMessageA(combo, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the page gets the notification from here.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo));
}

std::string TextOf(HWND parent, int id) {
    char text[512] = "";
    GetDlgItemTextA(parent, id, text, sizeof text);
    return text;
}

bool IsTicked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}
