// Initialise, render and quit: the module's life from its first call to its last.
#include "plugin/lifecycle.h"
#include <climits>
#include <cstring>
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
#include "resources/resource.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

HFONT CreateLyricFont(int charSet, const char* face) {
    // A hand-edited size of -2^31 has no negation in 32 bits; it asks for the largest height.
    int height = Settings.FontSize == INT_MIN ? INT_MAX : -Settings.FontSize;
    return CreateFontA(height, 0, 0, 0, Settings.Bold ? 700 : 0, Settings.Italic ? TRUE : FALSE,
                       FALSE, FALSE, static_cast<DWORD>(charSet), 0, 0, 0, 0, face);
}

LyricFontMaker MakeLyricFont = CreateLyricFont;

int SongLengthInMs(HWND host) {
    long long ms = static_cast<long long>(QuerySongLength(host)) * 1000;
    if (ms > INT_MAX) {
        return INT_MAX;
    }
    if (ms < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(ms);
}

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
        if (2 * overlap >= shorter && memcmp(title, previous + shift, overlap) == 0) {
            return true;
        }
    }
    return false;
}

namespace {
const char FallbackFontName[] = "Arial";
const char SampleText[] = "Wuno";
const int SampleLength = 4;

void ShowStartFailure(HWND owner, const char* text) {
    MessageBoxA(owner, text, "blah", MB_OK);
}

void CheckItem(UINT id, bool checked) {
    CheckMenuItem(DisplayState.ContextMenu, id,
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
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

// LyricFont and LineHeight, which belong together; under the drawing lock, since a
// preferences apply on the host's main thread may replace both at any time. A font that such
// an apply made while the plug-in was stopped is released first.
void MakeFontAndLineHeight() {
    EnterDrawingLock();
    if (DisplayState.LyricFont) {
        DeleteObject(DisplayState.LyricFont);
        DisplayState.LyricFont = nullptr;
    }
    HFONT font = MakeLyricFont(CharsetOfLanguage(Settings.Language), Settings.FontName);
    if (font == nullptr) {
        Settings.Language = 0;
        lstrcpynA(Settings.FontName, FallbackFontName, sizeof Settings.FontName);
        font = MakeLyricFont(0, FallbackFontName);
    }
    DisplayState.LyricFont = font;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, font);
    SIZE sample = {0, 0};
    GetTextExtentPoint32A(memory, SampleText, SampleLength, &sample);
    SelectObject(memory, previous);
    DeleteDC(memory);
    // Summed in 64 bits: a hand-edited LineSpace near the 32-bit limit must not wrap.
    long long pitch = static_cast<long long>(Settings.LineSpace) + sample.cy;
    LineHeight = pitch > INT_MAX ? INT_MAX : (pitch < INT_MIN ? INT_MIN : static_cast<int>(pitch));
    LeaveDrawingLock();
}

// BackBuffer of the stored size with its first contents: the screen behind the window when
// transparent, else the background colour; then the border over it.
void MakeFirstBackBuffer() {
    ReplaceBackBuffer(Settings.Screen_w, Settings.Screen_h);
    if (Settings.Transparent) {
        CaptureFirstBackground();
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, DisplayState.BackBuffer);
    RECT whole = {0, 0, Settings.Screen_w, Settings.Screen_h};
    if (!Settings.Transparent) {
        EnterDrawingLock();
        FillRect(memory, &whole, DisplayState.BackgroundBrush);
        LeaveDrawingLock();
    }
    if (Settings.Border) {
        DrawFrameBorder(memory, &whole);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void MakeContextMenu(HINSTANCE instance) {
    DisplayState.ContextMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_CONTEXT));
    CheckItem(IDM_ALWAYS_ON_TOP, Settings.AlwaysOnTop != 0);
    CheckItem(IDM_BORDER, Settings.Border != 0);
    CheckItem(IDM_TRANSPARENT, Settings.Transparent != 0);
    CheckItem(IDM_VIEW_NORMAL, true);
    CheckItem(IDM_VIEW_FULLSCREEN, false);
    if (!SwitchToHorizontalWhenTooLow(Settings.Screen_h)) {
        CheckItem(IDM_SCROLL_VERTICAL, Settings.ScrollMode == 0);
        CheckItem(IDM_SCROLL_HORIZONTAL, Settings.ScrollMode == 1);
    }
}

void LookUpLyrics(HWND host) {
    InterlockedExchange(&DisplayState.NoLyrics, LocateLyrics(host) == -1 ? 1 : 0);
}

void ReleaseDrawingResources() {
    ReleaseBackgroundSnapshot();
    if (DisplayState.BackBuffer) {
        DeleteObject(DisplayState.BackBuffer);
        DisplayState.BackBuffer = nullptr;
    }
    EnterDrawingLock();
    if (DisplayState.BackgroundBrush) {
        DeleteObject(DisplayState.BackgroundBrush);
        DisplayState.BackgroundBrush = nullptr;
    }
    if (DisplayState.LyricFont) {
        DeleteObject(DisplayState.LyricFont);
        DisplayState.LyricFont = nullptr;
    }
    LeaveDrawingLock();
    if (DisplayState.ContextMenu) {
        DestroyMenu(DisplayState.ContextMenu);
        DisplayState.ContextMenu = nullptr;
    }
}
} // namespace

int InitialiseModule(PluginModule* module) {
    LoadSettings(module, true);
    ModuleInstance = module->ModuleInstance;
    DisplayState.HostWindow = module->HostWindow;
    HWND host = DisplayState.HostWindow;

    char modulePath[PathBufferSize] = {};
    GetModuleFileNameA(ModuleInstance, modulePath, PathBufferSize);
    modulePath[PathBufferSize - 1] = '\0'; // a path cut at the buffer's end is not terminated
    ComputeHostDirectory(modulePath, HostDirectory, PathBufferSize);

    if (!RegisterLyricWindowClass(ModuleInstance)) {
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
        ShowStartFailure(host, "Error creating window!");
        return 1;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(module));
    ShowWindow(window, SW_SHOWNORMAL);

    EnterDrawingLock();
    if (DisplayState.BackgroundBrush) {
        DeleteObject(DisplayState.BackgroundBrush); // left by an apply while stopped
    }
    DisplayState.BackgroundBrush = CreateSolidBrush(Settings.Background);
    LeaveDrawingLock();
    MakeFontAndLineHeight();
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
}
