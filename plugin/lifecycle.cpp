// Initialise, render and quit: the module's life from its first call to its last.
#include "plugin/lifecycle.h"
#include <climits>
#include <cstring>
#include "display/drawing.h"
#include "display/fit.h"
#include "display/frame.h"
#include "display/lyric_window.h"
#include "display/scroll.h"
#include "display/transparency.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_hook.h"
#include "plugin/host_messages.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "settings/sharing.h"

namespace {
// What the player puts behind its title: the join of a scrolling title, or a state such as
// " [Paused]". Text of any other kind behind an unchanged title is a new song ("Song 2").
bool IsTitleAddition(const char* text) {
    return strncmp(text, " *** ", 5) == 0 || strncmp(text, " [", 2) == 0;
}
} // namespace

bool IsScrolledTitle(const char* previous, const char* title) {
    int previousLength = static_cast<int>(strlen(previous));
    int length = static_cast<int>(strlen(title));
    if (previousLength == 0 || length == 0) {
        return false; // an emptied LastTitle asks for a lookup
    }
    int shorter = length < previousLength ? length : previousLength;
    for (int shift = 0; shift <= MaxTitleScrollShift && shift < previousLength; ++shift) {
        int rest = previousLength - shift;
        int overlap = length < rest ? length : rest;
        if (2 * overlap < shorter || memcmp(title, previous + shift, overlap) != 0) {
            continue;
        }
        // Unmoved, one text is the other with something behind it: the same song only when
        // that is what the player adds.
        if (shift == 0 &&
            !IsTitleAddition(length > previousLength ? title + overlap : previous + overlap)) {
            continue;
        }
        return true;
    }
    return false;
}

namespace {
void ShowStartFailure(HWND owner, const char* text) {
    MessageBoxA(owner, text, "blah", MB_OK);
}

bool RegisterLyricWindowClass(HINSTANCE instance) {
    // A failed earlier start in this load may have left the class registered; a new
    // registration would then fail. With no class or a live window of it this does nothing.
    UnregisterClassA(LyricWindowClassName, instance);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = LyricWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    windowClass.lpszClassName = LyricWindowClassName;
    return RegisterClassA(&windowClass) != 0;
}

// BackBuffer of the stored size with its first contents: the screen behind the window when
// transparent, else the background colour; then the border over it.
void MakeFirstBackBuffer() {
    ReplaceBackBuffer(Settings.Screen_w, Settings.Screen_h);
    if (Settings.Transparent) {
        CaptureFirstBackground();
    }
    EnterDrawingLock();
    HDC memory = BackBufferContext();
    RECT whole = {0, 0, Settings.Screen_w, Settings.Screen_h};
    if (memory && !Settings.Transparent) {
        FillRect(memory, &whole, DisplayState.BackgroundBrush);
    }
    if (memory && Settings.Border) {
        DrawFrameBorder(memory, &whole);
    }
    LeaveDrawingLock();
}

void LookUpLyrics(HWND host) {
    InterlockedExchange(&DisplayState.NoLyrics, LocateLyrics(host) == -1 ? 1 : 0);
}

void ReleaseDrawingResources() {
    ReleaseDrawingObjects();
    if (DisplayState.ContextMenu) {
        DestroyMenu(DisplayState.ContextMenu);
        DisplayState.ContextMenu = nullptr;
    }
}
} // namespace

int InitialiseModule(PluginModule* module) {
    ClaimSettings(); // before the load: from here on a dialog's changes wait for safe points
    LoadSettings(module, true);
    ModuleInstance = module->ModuleInstance;
    DisplayState.HostWindow = module->HostWindow;
    HWND host = DisplayState.HostWindow;

    char modulePath[PathBufferSize] = {};
    GetModuleFileNameA(ModuleInstance, modulePath, PathBufferSize);
    modulePath[PathBufferSize - 1] = '\0'; // a path cut at the buffer's end is not terminated
    ComputeHostDirectory(modulePath, HostDirectory, PathBufferSize);

    if (!RegisterLyricWindowClass(ModuleInstance)) {
        ReleaseSettingsClaim();
        ShowStartFailure(host, "Error registering Window class");
        return 1;
    }
    DWORD extendedStyle = WS_EX_TOOLWINDOW | (Settings.AlwaysOnTop ? WS_EX_TOPMOST : 0);
    HWND window = CreateWindowExA(extendedStyle, LyricWindowClassName, module->Description,
                                  WS_POPUP | WS_VISIBLE, Settings.Screen_x, Settings.Screen_y,
                                  Settings.Screen_w, Settings.Screen_h, nullptr, nullptr,
                                  ModuleInstance, nullptr);
    DisplayState.LyricWindow = window;
    if (window == nullptr) {
        ReleaseSettingsClaim();
        ShowStartFailure(host, "Error creating window!");
        return 1;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(module));
    ShowWindow(window, SW_SHOWNORMAL);

    MakeLyricFontAndBrush();
    MakeFirstBackBuffer();
    MakeContextMenu(ModuleInstance);

    ReadHostTitle(host, LastTitle);
    LookUpLyrics(host);
    FitWindow();
    InterlockedExchange(&DisplayState.Quitting, 0);
    InstallHostHook(ModuleInstance);
    return 0;
}

int RenderTick(PluginModule*) {
    ServeSettingsChanges(); // a safe point: nothing of this tick has read Settings yet
    if (DisplayState.CapturePending) {
        return 0;
    }
    if (DisplayState.Quitting) {
        return 1;
    }
    HWND host = DisplayState.HostWindow;
    char title[TitleBufferSize];
    ReadHostTitle(host, title);
    // Byte for byte: lstrcmpA compares by the locale's collation, which finds "ss" equal to
    // the sharp s and ignores soft hyphens, so a new song's title could pass as the old one.
    if (strcmp(title, LastTitle) != 0) {
        if (!IsScrolledTitle(LastTitle, title)) {
            LookUpLyrics(host);
            // The host may have begun to close during the lookup: from then on it is sent
            // nothing more, since its thread may be waiting for this one without pumping.
            if (DisplayState.Quitting) {
                return 1;
            }
            FitWindow();
        }
        lstrcpynA(LastTitle, title, TitleBufferSize);
    }
    if (DisplayState.NoLyrics || DisplayState.Hidden || DisplayState.Painting ||
        LyricTimeline.Text == nullptr) {
        return 0;
    }
    if (LyricTimeline.Count < 1 || LyricTimeline.Count > MaxLyricEntries) {
        return 0;
    }
    int position = QueryPlaybackPosition(host);
    // A negative position is the host's answer while nothing plays: there is no frame to draw.
    if (position < 0) {
        return 0;
    }
    int length = SongLengthInMs(host);
    if (position > length) {
        return 0;
    }
    if (!UpdateScroll(position, length)) {
        return 0;
    }
    HWND window = DisplayState.LyricWindow;
    HDC dc = GetDC(window);
    DrawFrame(dc);
    ReleaseDC(window, dc);
    return 0;
}

void QuitModule(PluginModule* module) {
    InterlockedExchange(&DisplayState.Quitting, 1);
    RemoveHostHook();
    // Destroying the window from inside a message another thread sent would leave that
    // thread's call returning into a window that is gone; wait for the call to end, but only
    // so long: a quit called from inside such a message would otherwise wait forever.
    for (int step = 0; step < QuitWaitSteps && InSendMessage(); ++step) {
        Sleep(200);
    }
    HWND window = DisplayState.LyricWindow;
    if (window != nullptr && IsWindow(window)) {
        DestroyWindow(window); // its WM_DESTROY removes the tray icon and empties LyricWindow
    }
    DisplayState.LyricWindow = nullptr;
    UnregisterClassA(LyricWindowClassName, module->ModuleInstance);
    SaveSettings(module, true);
    ReleaseDrawingResources();
    ReleaseLyricText();
    ReleaseSettingsClaim();
}
