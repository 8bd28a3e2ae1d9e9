#include "display/lyric_window.h"
#include <shellapi.h>
#include "display/fit.h"
#include "display/frame.h"
#include "display/scroll.h"
#include "display/transparency.h"
#include "plugin/host_hook.h"
#include "plugin/host_messages.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences.h"
#include "settings/settings.h"
#include "settings/sharing.h"

const char LyricWindowClassName[] = "Wuno_VisLyric";

namespace {

// The shell's first form of the record: 88 bytes, the only form every shell version accepts.
const DWORD TrayRecordSize = 88;
const int TrayTipLimit = 64;
const int EdgeBand = 3;     // width of the sizing edges
const int CornerReach = 16; // how far a corner's diagonal sizing reaches along each side

void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
}

void Raise(volatile LONG* flag) {
    InterlockedExchange(flag, 1);
}
void Lower(volatile LONG* flag) {
    InterlockedExchange(flag, 0);
}

// The host window the keys go to: the module's, once initialise attached it to the window.
HWND KeyTarget(HWND window) {
    PluginModule* module =
        reinterpret_cast<PluginModule*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return module != nullptr ? module->HostWindow : DisplayState.HostWindow;
}

bool Contains(int left, int top, int right, int bottom, int x, int y) {
    return left <= x && x < right && top <= y && y < bottom;
}

// ---------------------------------------------------------------- menu commands

void ToggleBorder(HWND window) {
    Settings.Border = Settings.Border ? 0 : 1;
    SetMenuCheck(IDM_BORDER, Settings.Border != 0);
    Repaint(window);
}

void TurnTransparencyOff() {
    SetMenuCheck(IDM_TRANSPARENT, false);
    Settings.Transparent = 0;
    ReleaseBackgroundSnapshot();
}

void ShowNormalView(HWND window) {
    if (!DisplayState.FullScreen) {
        return;
    }
    Lower(&DisplayState.FullScreen);
    SetMenuCheck(IDM_VIEW_NORMAL, true);
    SetMenuCheck(IDM_VIEW_FULLSCREEN, false);
    const RECT& r = NormalWindowRect;
    // FullScreen is lowered first, so this placement is recorded as the window's geometry.
    SetWindowPos(window, Settings.AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top,
                 r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    EnableMenuItem(DisplayState.ContextMenu, IDM_TRANSPARENT, MF_BYCOMMAND | MF_ENABLED);
    FitWindow();
}

void ShowFullScreen(HWND window) {
    if (DisplayState.FullScreen) {
        return;
    }
    Raise(&DisplayState.FullScreen);
    SetMenuCheck(IDM_VIEW_FULLSCREEN, true);
    SetMenuCheck(IDM_VIEW_NORMAL, false);
    GetWindowRect(window, &NormalWindowRect);
    if (Settings.Transparent) {
        TurnTransparencyOff();
    }
    EnableMenuItem(DisplayState.ContextMenu, IDM_TRANSPARENT, MF_BYCOMMAND | MF_GRAYED);
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, desktop.right, desktop.bottom, SWP_SHOWWINDOW);
}

void Close(HWND window) {
    Raise(&DisplayState.Quitting);
    DestroyWindow(window);
}

void ToggleTransparent(HWND window) {
    // The item is greyed in full screen; a command that arrives anyway (sent, not chosen) must
    // not make the full-screen window transparent.
    if (DisplayState.FullScreen) {
        return;
    }
    Settings.Transparent = Settings.Transparent ? 0 : 1;
    SetMenuCheck(IDM_TRANSPARENT, Settings.Transparent != 0);
    Repaint(window);
    if (Settings.Transparent) {
        // A topmost window would hide the desktop it pretends to show through, so the two
        // exclude each other.
        if (Settings.AlwaysOnTop) {
            SetMenuCheck(IDM_ALWAYS_ON_TOP, false);
            Settings.AlwaysOnTop = 0;
            SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        StartBackgroundCapture(window);
    } else {
        ReleaseBackgroundSnapshot();
    }
}

void ToggleAlwaysOnTop(HWND window) {
    Settings.AlwaysOnTop = Settings.AlwaysOnTop ? 0 : 1;
    SetMenuCheck(IDM_ALWAYS_ON_TOP, Settings.AlwaysOnTop != 0);
    if (Settings.Transparent) {
        TurnTransparencyOff();
    }
    SetWindowPos(window, Settings.AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    Repaint(window);
}

void Refresh(HWND window) {
    if (Settings.Transparent) {
        StartBackgroundCapture(window);
    }
    // The next render tick finds the host's title different and looks the lyric up again.
    LastTitle[0] = '\0';
}

void ScrollHorizontally(HWND window) {
    if (Settings.ScrollMode == 1) {
        return;
    }
    Settings.ScrollMode = 1;
    SetMenuCheck(IDM_SCROLL_VERTICAL, false);
    SetMenuCheck(IDM_SCROLL_HORIZONTAL, true);
    Repaint(window);
}

void ScrollVertically(HWND window) {
    if (Settings.ScrollMode == 0) {
        return;
    }
    Settings.ScrollMode = 0;
    SetMenuCheck(IDM_SCROLL_VERTICAL, true);
    SetMenuCheck(IDM_SCROLL_HORIZONTAL, false);
    Repaint(window);
}

// ---------------------------------------------------------------- message handlers

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
    // Not shared (no LR_SHARED), so AddTrayIcon may destroy it once the shell has its copy.
    HICON icon = static_cast<HICON>(LoadImageA(ModuleInstance, MAKEINTRESOURCEA(IDI_TRAY),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    // The window's title is the module's Description, which the tray tip shows too.
    AddTrayIcon(window, TrayIconId, icon, create->lpszName);
    return 0;
}

// The flags that describe this window go with it, so that the render tick can answer the quit
// and a later run in the same load starts from a window that matches its flags. Only the timer
// lowers CapturePending, and the timer dies with the window. A full-screen window leaves the
// normal view's geometry in the Screen_ settings, which the quit's save writes as before and a
// later run opens on.
void ForgetWindowFlags(HWND window) {
    KillTimer(window, CaptureTimer);
    if (DisplayState.FullScreen) {
        const RECT& r = NormalWindowRect;
        Settings.Screen_x = r.left;
        Settings.Screen_y = r.top;
        Settings.Screen_w = r.right - r.left;
        Settings.Screen_h = r.bottom - r.top;
    }
    Lower(&DisplayState.FullScreen);
    Lower(&DisplayState.CapturePending);
    Lower(&DisplayState.Hidden);
    Lower(&DisplayState.HostMinimized);
    Lower(&DisplayState.InSizeMove);
    Lower(&DisplayState.RecaptureNeeded);
}

LRESULT OnDestroy(HWND window) {
    Raise(&DisplayState.Quitting);
    RemoveHostHook(); // quit may try again later: it then finds HostHook empty
    RemoveTrayIcon(window, TrayIconId);
    ForgetWindowFlags(window);
    DisplayState.LyricWindow = nullptr;
    PostQuitMessage(0);
    return 0;
}

LRESULT OnPaint(HWND window) {
    Raise(&DisplayState.Painting);
    HWND host = DisplayState.HostWindow;
    int position = QueryPlaybackPosition(host);
    int length = SongLengthInMs(host);
    // The paint always draws, so whether the update saw a change does not matter here.
    UpdateScroll(position, length);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Whatever the window showed before, a paint gives it a whole frame.
    RequestWholeFrame();
    DrawFrame(dc);
    EndPaint(window, &paint);
    Lower(&DisplayState.Painting);
    return 0;
}

// The border is drawn in the system's 3-D colours, which the frames keep: the next frame and
// the repaint draw it anew in the new ones.
LRESULT OnSysColorChange(HWND window, WPARAM wParam, LPARAM lParam) {
    RequestWholeFrame();
    Repaint(window);
    return DefWindowProcA(window, WM_SYSCOLORCHANGE, wParam, lParam);
}

LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
    // The interior answers the hit test as a caption so that it drags the window; the cursor
    // over it is still the class's cross, not the arrow a caption gets.
    if (LOWORD(lParam) == HTCAPTION) {
        lParam = MAKELPARAM(HTCLIENT, HIWORD(lParam));
    }
    return DefWindowProcA(window, WM_SETCURSOR, wParam, lParam);
}

// The position change of every move and sizing, whoever makes it: records the geometry while
// the window is visible and keeps BackBuffer (and with transparency the snapshot) in step.
LRESULT OnWindowPosChanging(HWND window, WPARAM wParam, LPARAM lParam) {
    if (DisplayState.CapturePending || DisplayState.Hidden) {
        return 0; // the window takes the zero geometry, the settings keep the visible one
    }
    WINDOWPOS* change = reinterpret_cast<WINDOWPOS*>(lParam);
    const bool moves = (change->flags & SWP_NOMOVE) == 0;
    const bool sizes = (change->flags & SWP_NOSIZE) == 0;
    if (!moves && !sizes) {
        return DefWindowProcA(window, WM_WINDOWPOSCHANGING, wParam, lParam);
    }
    // The fields of a part that does not change are not meaningful; the window keeps the
    // stored value of that part.
    const int x = moves ? change->x : Settings.Screen_x;
    const int y = moves ? change->y : Settings.Screen_y;
    const int cx = sizes ? change->cx : Settings.Screen_w;
    const int cy = sizes ? change->cy : Settings.Screen_h;
    if (Settings.Transparent && (DisplayState.RecaptureNeeded || DisplayState.InSizeMove)) {
        ComposeBackground(x, y, cx, cy, sizes);
    } else if (sizes) {
        ReplaceBackBuffer(cx, cy);
    }
    if (moves) {
        Settings.Screen_x = x;
        Settings.Screen_y = y;
    }
    if (sizes) {
        Settings.Screen_w = cx;
        Settings.Screen_h = cy;
        SwitchToHorizontalWhenTooLow(cy);
    }
    Repaint(window);
    return DefWindowProcA(window, WM_WINDOWPOSCHANGING, wParam, lParam);
}

LRESULT OnNcHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Screen coordinates are signed: a second monitor left of the first gives negative x.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    LRESULT code = HitTestLyricWindow(&rect, x, y);
    if (code != HTNOWHERE) {
        return code;
    }
    return DefWindowProcA(window, WM_NCHITTEST, wParam, lParam);
}

LRESULT OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Over the caption-like interior the point is in screen coordinates; in full screen the
    // client coordinates of WM_RBUTTONUP equal them.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    TrackPopupMenu(GetSubMenu(DisplayState.ContextMenu, 0), 0, x, y, 0, window, nullptr);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_ESCAPE) {
        DestroyWindow(window);
    } else {
        ForwardKeyToHost(KeyTarget(window), WM_KEYUP, wParam, lParam);
    }
    return 0;
}

LRESULT OnCommand(HWND window, WPARAM wParam) {
    switch (wParam) {
    case IDM_PREFERENCES:
        RunPreferencesFromMenu(window);
        break;
    case IDM_BORDER:
        ToggleBorder(window);
        break;
    case IDM_VIEW_NORMAL:
        ShowNormalView(window);
        break;
    case IDM_VIEW_FULLSCREEN:
        ShowFullScreen(window);
        break;
    case IDM_CLOSE:
        Close(window);
        break;
    case IDM_TRANSPARENT:
        ToggleTransparent(window);
        break;
    case IDM_ALWAYS_ON_TOP:
        ToggleAlwaysOnTop(window);
        break;
    case IDM_REFRESH:
        Refresh(window);
        break;
    case IDM_SCROLL_HORIZONTAL:
        ScrollHorizontally(window);
        break;
    case IDM_SCROLL_VERTICAL:
        ScrollVertically(window);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT OnTimer(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam == CaptureTimer) {
        KillTimer(window, CaptureTimer);
        RecaptureBackground();
        Lower(&DisplayState.CapturePending);
        Repaint(window);
    }
    return DefWindowProcA(window, WM_TIMER, wParam, lParam);
}

// A click on the tray icon brings a hidden window back, with or without a lyric.
LRESULT OnTrayCallback(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam != TrayIconId || lParam != WM_LBUTTONUP) {
        return 0;
    }
    if (DisplayState.Hidden || DisplayState.HostMinimized) {
        Raise(&DisplayState.RestoringFromTray);
        Lower(&DisplayState.Hidden);
        Lower(&DisplayState.HostMinimized);
        FitWindow();
        Lower(&DisplayState.RestoringFromTray);
    }
    SetForegroundWindow(window);
    return 0;
}

// Posted by the hook when the host window is minimised, so the flags and the geometry change
// on this thread only.
LRESULT OnHostMinimized(HWND window) {
    if (Settings.AutoMinimize && !DisplayState.HostMinimized && !DisplayState.FullScreen) {
        // Raised before the move, so the zero geometry is not recorded.
        Raise(&DisplayState.Hidden);
        Raise(&DisplayState.HostMinimized);
        MoveWindow(window, 0, 0, 0, 0, TRUE);
    }
    return 0;
}

// Posted by the hook when the host window takes any other size while AutoMinimize is on. Only
// a window the minimise hid is brought back. The fit runs whether or not the current song has
// a lyric: it hides, repaints or shows the window by its own rules, so a restore during a song
// without lyric does not leave the window hidden for the songs after it.
LRESULT OnHostRestored() {
    if (DisplayState.HostMinimized) {
        Lower(&DisplayState.HostMinimized);
        Lower(&DisplayState.Hidden);
        FitWindow();
    }
    return 0;
}

} // namespace

void SetMenuCheck(UINT id, bool checked) {
    CheckMenuItem(DisplayState.ContextMenu, id,
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MakeContextMenu(HINSTANCE instance) {
    DisplayState.ContextMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_CONTEXT));
    SetMenuCheck(IDM_ALWAYS_ON_TOP, Settings.AlwaysOnTop != 0);
    SetMenuCheck(IDM_BORDER, Settings.Border != 0);
    SetMenuCheck(IDM_TRANSPARENT, Settings.Transparent != 0);
    SetMenuCheck(IDM_VIEW_NORMAL, true);
    SetMenuCheck(IDM_VIEW_FULLSCREEN, false);
    if (!SwitchToHorizontalWhenTooLow(Settings.Screen_h)) {
        SetMenuCheck(IDM_SCROLL_VERTICAL, Settings.ScrollMode == 0);
        SetMenuCheck(IDM_SCROLL_HORIZONTAL, Settings.ScrollMode == 1);
    }
}

bool SwitchToHorizontalWhenTooLow(int height) {
    const int threshold = LineHeight + (Settings.Border ? 12 : 6);
    if (threshold < height || Settings.ScrollMode != 0) {
        return false;
    }
    Settings.ScrollMode = 1;
    SetMenuCheck(IDM_SCROLL_VERTICAL, false);
    SetMenuCheck(IDM_SCROLL_HORIZONTAL, true);
    return true;
}

LRESULT HitTestLyricWindow(const RECT* window, int x, int y) {
    if (DisplayState.FullScreen) {
        return HTCLIENT; // the full-screen view can be neither dragged nor sized
    }
    const int l = window->left;
    const int t = window->top;
    const int r = window->right;
    const int b = window->bottom;
    const int e = EdgeBand;
    const int c = CornerReach;
    // In this order: the first rectangle that holds the point answers.
    struct Area {
        int Left, Top, Right, Bottom;
        LRESULT Code;
    };
    const Area areas[] = {
        {l + e, t + e, r - e, b - e, HTCAPTION}, {l, t + c, l + e, b - c, HTLEFT},
        {l, t, l + c, t + c, HTTOPLEFT},         {l + c, t, r - c, t + e, HTTOP},
        {r - c, t, r, t + c, HTTOPRIGHT},        {r - e, t + c, r, b - c, HTRIGHT},
        {r - c, b - c, r, b, HTBOTTOMRIGHT},     {l + c, b - e, r - c, b, HTBOTTOM},
        {l, b - c, l + c, b, HTBOTTOMLEFT},
    };
    for (const Area& area : areas) {
        if (Contains(area.Left, area.Top, area.Right, area.Bottom, x, y)) {
            return area.Code;
        }
    }
    return HTNOWHERE;
}

BOOL AddTrayIcon(HWND window, UINT id, HICON icon, const char* tip) {
    NOTIFYICONDATAA data;
    ZeroMemory(&data, sizeof data);
    data.cbSize = TrayRecordSize;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = icon;
    if (tip != nullptr) {
        lstrcpynA(data.szTip, tip, TrayTipLimit);
    }
    BOOL added = Shell_NotifyIconA(NIM_ADD, &data);
    if (icon != nullptr) {
        DestroyIcon(icon); // the shell keeps its own copy
    }
    return added;
}

BOOL RemoveTrayIcon(HWND window, UINT id) {
    NOTIFYICONDATAA data;
    ZeroMemory(&data, sizeof data);
    data.cbSize = TrayRecordSize;
    data.hWnd = window;
    data.uID = id;
    return Shell_NotifyIconA(NIM_DELETE, &data);
}

LRESULT CALLBACK LyricWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY:
        return OnDestroy(window);
    case WM_PAINT:
        return OnPaint(window);
    case WM_ERASEBKGND:
        return 1; // every frame covers the whole window
    case WM_SETCURSOR:
        return OnSetCursor(window, wParam, lParam);
    case WM_SYSCOLORCHANGE:
        return OnSysColorChange(window, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(window, wParam, lParam);
    case WM_NCHITTEST:
        return OnNcHitTest(window, wParam, lParam);
    case WM_NCPAINT:
        Repaint(window); // the window has no frame for the system to draw
        return 0;
    case WM_NCRBUTTONUP:
    case WM_RBUTTONUP:
        return OnRightButtonUp(window, message, wParam, lParam);
    case WM_KEYDOWN:
        ForwardKeyToHost(KeyTarget(window), WM_KEYDOWN, wParam, lParam);
        return 0;
    case WM_KEYUP:
        return OnKeyUp(window, wParam, lParam);
    case WM_COMMAND:
        return OnCommand(window, wParam);
    case WM_TIMER:
        return OnTimer(window, wParam, lParam);
    case WM_ENTERSIZEMOVE:
        Raise(&DisplayState.InSizeMove);
        return 0;
    case WM_EXITSIZEMOVE:
        Lower(&DisplayState.InSizeMove);
        return 0;
    case TrayCallbackMessage:
        return OnTrayCallback(window, wParam, lParam);
    case HostMinimizedMessage:
        return OnHostMinimized(window);
    case HostRestoredMessage:
        return OnHostRestored();
    case SettingsSafePointMessage:
        ServeSettingsChanges();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
