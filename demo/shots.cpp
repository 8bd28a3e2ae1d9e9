/*
 * Copies pixels from a window or the screen into BMP files, and paints a backdrop window for the
 * lyric window to be photographed against. The window and screen shots both narrow down to a
 * rectangle of a device context and pass it to SaveArea, which writes the file. The preferences
 * shot works through a timer instead, because the configure call occupies the thread while the
 * dialog is open. SavePreferencesShot and the timer callback share three globals, reset before the
 * timer starts and read once the configure call returns.
 */
#include "demo/shots.h"
#include <cstring>
#include "host/files.h"
#include "host/host.h"

namespace {
// `width` × `height` pixels at (x, y) of a device context, as a 24-bit bottom-up BMP file.
bool SaveArea(HDC source, int x, int y, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    HDC memory = CreateCompatibleDC(source);
    // Made from `source`, because a fresh memory context holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a context, so it comes out first.
    SelectObject(memory, previous);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const int stride = (width * 3 + 3) & ~3;
    std::string pixels(static_cast<size_t>(stride) * height, '\0');
    GetDIBits(memory, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes += pixels;
    return WriteWholeFile(path, bytes);
}

// An evening sky over two ranges of hills with a low sun: enough colour and shape that the
// picture shows plainly through a transparent window.
void PaintDesktopPicture(HDC dc, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    for (int y = 0; y < height; y += 4) {
        // Runs from 0 at the top towards 255 at the bottom. At y 200 of 400 it is 127, which makes
        // the band RGB(135, 102, 108).
        const int shade = height > 0 ? y * 255 / height : 0;
        HBRUSH band = CreateSolidBrush(RGB(40 + shade * 3 / 4, 60 + shade / 3, 150 - shade / 3));
        RECT strip = {0, y, width, y + 4};
        FillRect(dc, &strip, band);
        DeleteObject(band);
    }
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH sun = CreateSolidBrush(RGB(255, 214, 120));
    HGDIOBJ oldBrush = SelectObject(dc, sun);
    Ellipse(dc, width * 2 / 3, height / 2, width * 2 / 3 + 110, height / 2 + 110);
    const COLORREF hills[] = {RGB(70, 48, 90), RGB(36, 26, 52)};
    for (int range = 0; range < 2; ++range) {
        POINT points[10];
        const int base = height * (range == 0 ? 62 : 74) / 100;
        for (int i = 0; i < 8; ++i) {
            points[i].x = width * i / 7;
            // Shifts each ridge point by -30 to 29 pixels in a fixed pattern, so every run paints
            // the same hills. In the first range, i = 1 gives 37 - 30 = 7 and i = 2 gives 74 % 60
            // - 30 = -16.
            points[i].y = base + ((i * 37 + range * 53) % 60) - 30;
        }
        // The two bottom corners close the outline, so the fill reaches down to the lower edge.
        points[8] = {width, height};
        points[9] = {0, height};
        HBRUSH fill = CreateSolidBrush(hills[range]);
        SelectObject(dc, fill);
        Polygon(dc, points, 10);
        // A brush must not be deleted while it is selected, so the sun's brush takes its place
        // first.
        SelectObject(dc, sun);
        DeleteObject(fill);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(sun);
}

LRESULT CALLBACK DesktopPictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        PaintDesktopPicture(dc, client);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A click on the picture leaves the active window as it is.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The preferences shot: the timer that finds, places, photographs and closes the dialog.
std::string PreferencesPath;
bool PreferencesSaved = false;
int PreferencesTicks = 0;

BOOL CALLBACK FindThreadDialog(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's window class for dialogs. Without a match `found` stays untouched,
    // so the caller's null means no dialog yet.
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK PreferencesTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindThreadDialog, reinterpret_cast<LPARAM>(&dialog));
    ++PreferencesTicks;
    if (!dialog) {
        if (PreferencesTicks > 20) {
            KillTimer(nullptr, timer); // it never opened; HostConfigure has returned already
        }
        return;
    }
    // The first two ticks only move the dialog, leaving it at least one 400 ms interval to redraw
    // before the shot.
    if (PreferencesTicks < 3) {
        // Where the host window is, the dialog's own place may be off the screen.
        SetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    PreferencesSaved = SaveScreenShot(frame, PreferencesPath);
    KillTimer(nullptr, timer);
    // Posted rather than sent, so this callback returns before the dialog's loop handles the
    // cancel.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
} // namespace

bool SaveWindowShot(HWND window, const std::string& path) {
    RECT client;
    if (!GetClientRect(window, &client)) {
        return false;
    }
    HDC source = GetDC(window);
    bool saved = SaveArea(source, 0, 0, client.right, client.bottom, path);
    ReleaseDC(window, source);
    return saved;
}

bool SaveScreenShot(const RECT& screen, const std::string& path) {
    RECT desktop = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT shown;
    // Keeps only the part on the primary screen: on one 1920 wide, a rectangle from 1900 to 2000
    // yields 20 columns. A rectangle wholly outside fails.
    if (!IntersectRect(&shown, &screen, &desktop)) {
        return false;
    }
    HDC source = GetDC(nullptr);
    bool saved = SaveArea(source, shown.left, shown.top, shown.right - shown.left,
                          shown.bottom - shown.top, path);
    ReleaseDC(nullptr, source);
    return saved;
}

HWND CreateDesktopPicture(const RECT& area) {
    WNDCLASSA type = {};
    type.lpfnWndProc = DesktopPictureProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    type.lpszClassName = "SorivelDemoDesktop";
    // On a repeated call this fails because the class exists, and the window is created from the
    // existing class.
    RegisterClassA(&type);
    HWND window = CreateWindowExA(
        WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, type.lpszClassName, "", WS_POPUP, area.left, area.top,
        area.right - area.left, area.bottom - area.top, nullptr, nullptr, type.hInstance, nullptr);
    if (window) {
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        // Paints at once, so the picture need not wait for the caller's message loop.
        UpdateWindow(window);
    }
    return window;
}

bool SavePreferencesShot(const std::string& path) {
    PreferencesPath = path;
    PreferencesSaved = false;
    PreferencesTicks = 0;
    // A thread timer: the dialog's own message loop on this thread runs it.
    if (!SetTimer(nullptr, 0, 400, PreferencesTimer)) {
        // Without the timer nothing would close the dialog, so it is not opened.
        return false;
    }
    HostConfigure();
    return PreferencesSaved;
}
