/*
 * Builds a lyric window on a real desktop for each test and reads back what it and the screen
 * show. SetUp resets the shared globals and makes a hidden host window; a test then adjusts
 * Settings and calls CreateLyricWindow, and TearDown destroys both windows before releasing the
 * drawing objects. Messages move only when a test pumps them, through PumpPending or PumpUntil,
 * since no message loop runs here. The free functions at the end put a coloured window behind the
 * lyric window and read pixels from the screen or from a bitmap, so that painted results can be
 * compared.
 */
#include "tests/window/window_fixture.h"
#include <cstring>
#include "display/drawing.h"
#include "display/lyric_window.h"
#include "display/transparency.h"
#include "lyrics/timeline.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

// Static because HostProc is a plain callback with no fixture object to reach; SetUp empties it so
// that keys from one test do not show up in the next.
std::vector<KeyMessage> LyricWindowTest::HostKeys;

namespace {
const char HostClassName[] = "SorivelTestHost";
const char ColourClassName[] = "SorivelTestColour";

SettingsRecord InitialSettings;
// Makes the first SetUp of the process take the copy, before a test body has changed Settings;
// later ones restore from it.
bool InitialSettingsKept = false;
PluginModule TestModule;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        LyricWindowTest::HostKeys.push_back({message, wParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ColourProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // The colour sits in the window's own extra bytes, so several windows of this class can
        // each have a different one. CreateColourWindow writes it before the first paint.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, 0)));
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        // BeginPaint and EndPaint also validate the update region; without them Windows would keep
        // generating WM_PAINT and the pump loops would not run dry.
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
    // Window classes last for the whole process, while SetUp runs for each test, so registration
    // happens once.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA lyric = {};
    lyric.lpfnWndProc = LyricWindowProc;
    lyric.hInstance = instance;
    lyric.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    lyric.lpszClassName = LyricWindowClassName;
    RegisterClassA(&lyric);
    WNDCLASSA host = {};
    host.lpfnWndProc = HostProc;
    host.hInstance = instance;
    host.lpszClassName = HostClassName;
    RegisterClassA(&host);
}

void ReleaseDrawing() {
    ReleaseDrawingObjects();
    if (DisplayState.ContextMenu) {
        DestroyMenu(DisplayState.ContextMenu);
    }
    ReleaseLyricText();
}
} // namespace

void LyricWindowTest::SetUp() {
    if (!InitialSettingsKept) {
        InitialSettings = Settings;
        InitialSettingsKept = true;
    }
    Settings = InitialSettings;
    // The window stays where a test put it; the fit would otherwise widen it to the text.
    Settings.AutoFitToText = 0;
    Settings.Screen_x = 100;
    Settings.Screen_y = 100;
    Settings.Screen_w = 300;
    Settings.Screen_h = 150;
    // Zeroing only forgets handles and pointers, it frees nothing. It relies on the previous
    // TearDown having released them.
    ZeroMemory(&DisplayState, sizeof DisplayState);
    ZeroMemory(&NormalWindowRect, sizeof NormalWindowRect);
    ZeroMemory(&LyricTimeline, sizeof LyricTimeline);
    lstrcpynA(StatusText, "No lyric", StatusTextSize);
    lstrcpynA(LastTitle, "Some song", TitleBufferSize);
    HostKeys.clear();
    RegisterClasses();
    ModuleInstance = GetModuleHandleA(nullptr);
    // Created without WS_VISIBLE and not shown later, so it covers no part of the screen that a
    // test reads.
    host = CreateWindowExA(0, HostClassName, "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           ModuleInstance, nullptr);
    DisplayState.HostWindow = host;
    // Assigning a fresh object undoes what an earlier test changed. The object itself is a global,
    // so the address stored in the lyric window stays valid.
    TestModule = PluginModule();
    TestModule.Description = "Sorivel";
    TestModule.HostWindow = host;
    TestModule.ModuleInstance = ModuleInstance;
}

void LyricWindowTest::CreateLyricWindow() {
    DWORD exStyle = WS_EX_TOOLWINDOW | (Settings.AlwaysOnTop ? WS_EX_TOPMOST : 0);
    window = CreateWindowExA(exStyle, LyricWindowClassName, TestModule.Description,
                             WS_POPUP | WS_VISIBLE, Settings.Screen_x, Settings.Screen_y,
                             Settings.Screen_w, Settings.Screen_h, nullptr, nullptr, ModuleInstance,
                             nullptr);
    ASSERT_NE(nullptr, window);
    DisplayState.LyricWindow = window;
    // The module is attached only after CreateWindowExA returns, so messages sent during creation
    // reach LyricWindowProc with user data still zero.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&TestModule));
    ShowWindow(window, SW_SHOWNORMAL);
    MakeLyricFontAndBrush();
    ReplaceBackBuffer(Settings.Screen_w, Settings.Screen_h);
    if (Settings.Transparent) {
        CaptureFirstBackground();
    }
    MakeContextMenu(ModuleInstance);
    // Sends a pending WM_PAINT straight to the window procedure, by which time the font, the back
    // buffer and the menu have been made.
    UpdateWindow(window);
}

void LyricWindowTest::TearDown() {
    // A test may have destroyed the window itself, which leaves the handle set but no longer
    // naming a window.
    if (window && IsWindow(window)) {
        DestroyWindow(window);
    }
    window = nullptr;
    if (host) {
        DestroyWindow(host);
    }
    host = nullptr;
    // The lyric window's destruction posts a quit message; it must not reach the next test.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Comes after the windows are gone, so no paint can use a released object, and before the
    // zeroing, which would lose the menu handle.
    ReleaseDrawing();
    ZeroMemory(&DisplayState, sizeof DisplayState);
}

void LyricWindowTest::PumpPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Dropped rather than obeyed, so a test that destroys the lyric window can go on
            // pumping afterwards.
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Wine puts what windows drew on the screen when the thread goes idle; a wait that returns
    // at once counts as idle, so the screen shows every paint handled above.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

bool LyricWindowTest::PumpUntil(bool (*done)()) {
    const DWORD bound = 10000;
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (GetTickCount() - start > bound) {
            return false;
        }
        // Sleeps until a message arrives or 100 ms pass, so `done` is checked again even when the
        // queue stays quiet.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

RECT LyricWindowTest::WindowRect(HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

bool LyricWindowTest::MenuChecked(UINT id) {
    return (GetMenuState(DisplayState.ContextMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool LyricWindowTest::MenuGreyed(UINT id) {
    return (GetMenuState(DisplayState.ContextMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

bool LyricWindowTest::Topmost(HWND w) {
    return (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void LyricWindowTest::Command(UINT id) {
    // Sent, not posted: the command has been handled when this returns. It needs CreateLyricWindow
    // to have run.
    SendMessageA(window, WM_COMMAND, id, 0);
}

void LyricWindowTest::LoadLines(const std::vector<const char*>& lines) {
    ReleaseLyricText();
    size_t total = 0;
    for (const char* line : lines) {
        total += strlen(line) + 1;
    }
    // Without GMEM_MOVEABLE the returned handle is the pointer itself. The zeroed block supplies
    // the terminator after each line, so memcpy copies only the characters.
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, total + 1));
    int offset = 0;
    int count = 0;
    for (const char* line : lines) {
        int length = static_cast<int>(strlen(line));
        memcpy(LyricTimeline.Text + offset, line, length);
        // For "ab" and "cde" the entries are {1000, 0, 2, 0} and {2000, 3, 3, 0}: the second
        // offset skips two characters and a terminator.
        LyricTimeline.Entries[count] = {1000 * (count + 1), offset, length, 0};
        offset += length + 1;
        ++count;
    }
    LyricTimeline.Count = count;
    StatusText[0] = '\0';
    DisplayState.NoLyrics = 0;
}

namespace {
// Returns once the screen shows the colour where no other window covers `painted`. Wine maps a
// new window and copies its paint to the screen apart, and under load a read of the screen right
// after UpdateWindow can still see what was there before (black, or the previous window).
void WaitUntilShown(HWND painted, COLORREF colour) {
    RECT r;
    GetWindowRect(painted, &r);
    // One pixel inside each corner, then the centre. The right and bottom edges are exclusive: for
    // 100 to 400 the last column is 399, so the points use 101 and 398.
    const POINT candidates[] = {{r.left + 1, r.top + 1},
                                {r.right - 2, r.top + 1},
                                {r.left + 1, r.bottom - 2},
                                {r.right - 2, r.bottom - 2},
                                {(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
    const COLORREF shown = AsShown(colour);
    const DWORD start = GetTickCount();
    for (;;) {
        LyricWindowTest::PumpPending();
        bool open = false;
        for (POINT p : candidates) {
            if (WindowFromPoint(p) == painted) {
                open = true;
                if (ScreenPixel(p.x, p.y) == shown) {
                    return;
                }
            }
        }
        if (!open || GetTickCount() - start > 10000) {
            return; // nowhere to see it, or never shown: the test's own checks say so
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
} // namespace

HWND CreateColourWindow(int x, int y, int w, int h, COLORREF colour) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASSA painted = {};
        painted.lpfnWndProc = ColourProc;
        painted.hInstance = GetModuleHandleA(nullptr);
        painted.cbWndExtra = sizeof(LONG_PTR);
        painted.lpszClassName = ColourClassName;
        RegisterClassA(&painted);
    }
    HWND behind = CreateWindowExA(WS_EX_TOOLWINDOW, ColourClassName, "behind", WS_POPUP, x, y, w, h,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Must precede ShowWindow and UpdateWindow, because ColourProc reads the colour while
    // painting.
    SetWindowLongPtrA(behind, 0, static_cast<LONG_PTR>(colour));
    // Shows the window without activating it, so the active window stays as it was.
    ShowWindow(behind, SW_SHOWNOACTIVATE);
    UpdateWindow(behind);
    WaitUntilShown(behind, colour);
    return behind;
}

COLORREF ScreenPixel(int x, int y) {
    // GDI may batch this thread's drawing calls; flushing carries them out before the pixel is
    // read.
    GdiFlush();
    HDC screen = GetDC(nullptr);
    COLORREF pixel = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

COLORREF AsShown(COLORREF colour) {
    // The screen's own answer: SetPixel gives back the colour it could set. The pixel is put
    // back at once.
    HDC screen = GetDC(nullptr);
    COLORREF kept = GetPixel(screen, 0, 0);
    COLORREF shown = SetPixel(screen, 0, 0, colour);
    SetPixel(screen, 0, 0, kept);
    ReleaseDC(nullptr, screen);
    return shown;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    // Read as 32-bit rows rather than by selecting the bitmap: the plug-in keeps its bitmaps
    // selected into contexts of its own, and a bitmap is selected into one context at a time.
    SIZE size = BitmapSize(bitmap);
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) {
        return CLR_INVALID;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy; // bottom-up: scan line 0 is the bottom row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a row needs no padding, so one DWORD per column holds exactly one scan line.
    std::vector<DWORD> row(static_cast<size_t>(size.cx));
    GdiFlush();
    HDC screen = GetDC(nullptr);
    int read = GetDIBits(screen, bitmap, static_cast<UINT>(size.cy - 1 - y), 1, row.data(), &info,
                         DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (read != 1) {
        return CLR_INVALID;
    }
    DWORD pixel = row[static_cast<size_t>(x)];
    // The DWORD holds red in its high colour byte, while a COLORREF holds it in the lowest:
    // 0x00112233 becomes 0x00332211.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

SIZE BitmapSize(HBITMAP bitmap) {
    // Stays zero when GetObjectA fails, giving a 0 by 0 size, for which BitmapPixel returns
    // CLR_INVALID at every point.
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}
