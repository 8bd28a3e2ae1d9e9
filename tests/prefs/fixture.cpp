/*
 * Gives the dialog tests a known global state and the means to open and close the dialog, read a
 * window's pixels and inspect the saved file. SetUp and TearDown both restore the settings record
 * and delete the settings file, so one test's changes do not reach the next. Open starts an opener
 * in `run`; Press or CloseWhileTicking ends it, and TearDown cancels a dialog that a failed test
 * left open.
 */
#include "tests/prefs/fixture.h"
#include <cstring>
#include "host/host.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {
// Taken before any test runs; the record is constant-initialised, so this is its initial state.
const SettingsRecord InitialSettings = Settings;

// Takes the handle's address so that it can be cleared along with the deletion; a second call then
// does nothing.
void DeleteIfMade(HGDIOBJ* object) {
    if (*object != nullptr) {
        DeleteObject(*object);
        *object = nullptr;
    }
}
} // namespace

const char CurrentSong[] = "1. Somebody - Some Song";

void PreferencesTest::SetUp() {
    Settings = InitialSettings;
    DeleteFileA(TestSettingsPath().c_str());
    lstrcpynA(LastTitle, CurrentSong, sizeof LastTitle);
    ModuleInstance = GetModuleHandleA(nullptr);
    DisplayState.LyricWindow = nullptr;
}

void PreferencesTest::TearDown() {
    if (run.Thread != nullptr) {
        // A test that failed with the dialog open: close it so the next test starts clean.
        if (run.Dialog != nullptr) {
            // Posted rather than sent, so this thread does not block inside the dialog's handling;
            // FinishOpener does the waiting, with a time limit.
            PostMessageA(run.Dialog, WM_COMMAND, IDCANCEL, 0);
        }
        FinishOpener(&run);
    }
    // Comes after the wait for the opener, because an apply on its thread replaces these same
    // handles.
    DeleteIfMade(reinterpret_cast<HGDIOBJ*>(&DisplayState.LyricFont));
    DeleteIfMade(reinterpret_cast<HGDIOBJ*>(&DisplayState.BackgroundBrush));
    DisplayState.LyricWindow = nullptr;
    LineHeight = 0;
    Settings = InitialSettings;
    ModuleInstance = GetModuleHandleA(nullptr);
    DeleteFileA(TestSettingsPath().c_str());
}

void PreferencesTest::Open(OpenedBy by) {
    // Wipes the previous run, including its thread handle, so a test that opens the dialog
    // repeatedly must have finished the earlier opener.
    run = {};
    run.By = by;
    ASSERT_TRUE(StartOpener(&run)) << "the preferences dialog did not appear";
}

// Any button but Apply is expected to close the dialog. A failed assertion here leaves only this
// function, not the calling test, and keeps Dialog set for TearDown.
void PreferencesTest::Press(int buttonId) {
    Click(run.Dialog, buttonId);
    if (buttonId != IDC_APPLY) {
        ASSERT_TRUE(FinishOpener(&run)) << "the opener did not return";
        run.Dialog = nullptr;
    }
}

std::vector<DWORD> ReadWindowPixels(HWND window, int* width, int* height) {
    RECT client;
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    // A negative height makes the bitmap top-down, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, copy);
    HDC windowDc = GetDC(window);
    BitBlt(memory, 0, 0, *width, *height, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
    // GDI may batch drawing calls; the copy has to be complete before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::vector<DWORD> pixels;
    if (bits != nullptr) {
        const DWORD* first = static_cast<const DWORD*>(bits);
        pixels.assign(first, first + *width * *height);
    }
    for (DWORD& pixel : pixels) {
        // The top byte carries no colour and is cleared so that pixels can be compared with plain
        // 0x00RRGGBB values.
        pixel &= 0xFFFFFF;
    }
    // The bitmap must be out of the device context before it is deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(copy);
    return pixels;
}

void CloseWhileTicking(OpenerRun* run) {
    PostMessageA(run->Dialog, WM_COMMAND, IDCANCEL, 0);
    // Polls with a zero timeout so that this thread stays free to tick, for at most 2000 rounds.
    for (int i = 0; i < 2000 && WaitForSingleObject(run->Thread, 0) != WAIT_OBJECT_0; ++i) {
        HostTick(1);
        Sleep(1);
    }
    FinishOpener(run);
    run->Dialog = nullptr;
}

// Reads the raw lines instead of asking for known keys, so order, extra keys and duplicates show
// up. "[Sorivel]" has no equals sign and is skipped; "Bold=0" yields "Bold". A file that cannot be
// opened gives an empty list.
std::vector<std::string> SavedKeys() {
    std::vector<std::string> keys;
    HANDLE file = CreateFileA(TestSettingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return keys;
    }
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bytes.append(chunk, read);
    }
    CloseHandle(file);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            keys.push_back(line.substr(0, equals));
        }
        // For a last line without a newline, end is the size, so start passes it and the loop
        // ends.
        start = end + 1;
    }
    return keys;
}

int SavedNumber(const char* key) {
    // The unlikely default tells a missing key or file from a stored 0. The call returns an
    // unsigned value, and the cast restores the sign.
    return static_cast<int>(
        GetPrivateProfileIntA("Sorivel", key, -12345, TestSettingsPath().c_str()));
}
