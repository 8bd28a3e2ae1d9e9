// The window and playlist half of the stand-in host: the host window and its answers to the
// plug-in's queries, the playlist and its file, the query log, loading the plug-in, configure
// and the window controls. Everything here runs on the host's main thread.
#include <cstdio>
#include "host/host.h"
#include "host/host_internal.h"

namespace {
const char HostClassName[] = "SorivelStandInHost";

// The query numbers the plug-in sends (WM_USER with these lParam values).
const LPARAM QueryVersion = 0;
const LPARAM QueryPosition = 105;
const LPARAM QueryPlaylistPosition = 120;
const LPARAM QueryEntryFile = 211;

const int SizeTypeCount = 5; // SIZE_RESTORED .. SIZE_MAXHIDE

HWND Window;
std::string Folder;
int Version = 5900;
std::vector<HostSong> Songs;
int Current;
int Position;
bool EntryFileNull;
bool WritePlaylistFile = true;
std::vector<HostLogEntry> QueryLog;
std::vector<HostKeyEntry> KeyLog;
int SizeMessages[SizeTypeCount];
bool CloseReceived;

// A pass-through hook of the main thread's own. Wine keeps, per thread, a note of which hook
// kinds are installed and renews it rarely; without a WH_CALLWNDPROC hook of its own the main
// thread would go on believing there is none, and the plug-in's hook (installed later, from
// the vis thread) would miss the size messages that minimising sends.
HHOOK OwnHook;

HMODULE LoadedLibrary;
PluginHeader* Header;
PluginModule* Module;

void MakeFolders(const std::string& path) {
    // Every prefix ending at a backslash is a folder that must exist; drive roots already do.
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == '\\') {
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
        }
    }
}

void WriteAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WritePlaylist() {
    HANDLE file = CreateFileA(HostPlaylistFilePath().c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string text = "#EXTM3U\r\n";
    for (const HostSong& song : Songs) {
        text += "#EXTINF:" + std::to_string(song.LengthSeconds) + "," + song.Title + "\r\n";
        text += song.Path + "\r\n";
    }
    WriteAll(file, text);
    CloseHandle(file);
}

void LogQuery(HostQuery query, WPARAM argument) {
    QueryLog.push_back({query, argument});
}

LRESULT AnswerQuery(WPARAM wParam, LPARAM lParam) {
    switch (lParam) {
    case QueryVersion:
        LogQuery(HostQuery::Version, wParam);
        return Version;
    case QueryPosition:
        if (wParam == 1) {
            LogQuery(HostQuery::Length, wParam);
            return HostCurrentLength();
        }
        LogQuery(HostQuery::Position, wParam);
        return Position;
    case QueryPlaylistPosition:
        // The plug-in may read the file as soon as this answer arrives, so it is written first.
        LogQuery(HostQuery::PlaylistPosition, wParam);
        if (WritePlaylistFile) {
            WritePlaylist();
        }
        return Current;
    case QueryEntryFile: {
        LogQuery(HostQuery::EntryFile, wParam);
        int index = static_cast<int>(wParam);
        if (EntryFileNull || index < 0 || index >= HostSongCount()) {
            return 0;
        }
        // The text stays in place until the playlist is replaced, which the plug-in never
        // sees happen while it copies it: both happen in answer to messages of this thread.
        return reinterpret_cast<LRESULT>(Songs[index].Path.c_str());
    }
    default:
        return 0;
    }
}

LRESULT OnGetText(HWND window, WPARAM wParam, LPARAM lParam) {
    // Only a title asked for from another thread is the plug-in's: the system and the host's
    // own thread read the title too, and would fill the log with entries of their own.
    if (InSendMessage()) {
        LogQuery(HostQuery::Title, wParam);
    }
    return DefWindowProcA(window, WM_GETTEXT, wParam, lParam);
}

LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam < SizeTypeCount) {
        ++SizeMessages[wParam];
    }
    return DefWindowProcA(window, WM_SIZE, wParam, lParam);
}

LRESULT OnClose() {
    // The window stays until HostDestroy, so the vis thread can still be stopped after the
    // plug-in has seen the close.
    CloseReceived = true;
    return 0;
}

LRESULT OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
    KeyLog.push_back({message, wParam, lParam});
    return 0;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        return AnswerQuery(wParam, lParam);
    case WM_GETTEXT:
        return OnGetText(window, wParam, lParam);
    case WM_SIZE:
        return OnSize(window, wParam, lParam);
    case WM_CLOSE:
        return OnClose();
    case WM_KEYDOWN:
    case WM_KEYUP:
        return OnKey(message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(OwnHook, code, wParam, lParam);
}

void SetWindowTitle(const std::string& title) {
    if (Window) {
        SetWindowTextA(Window, title.c_str());
    }
}

void UnloadPlugin() {
    HostStopVis(); // quits a running plug-in first; nothing when no vis thread is there
    if (LoadedLibrary) {
        FreeLibrary(LoadedLibrary);
        LoadedLibrary = nullptr;
    }
    Header = nullptr;
    Module = nullptr;
}

PluginModule* TakeModule(PluginHeader* header, HINSTANCE instance) {
    Header = header;
    Module = header && header->ModuleByIndex ? header->ModuleByIndex(0) : nullptr;
    if (Module) {
        Module->HostWindow = Window;
        Module->ModuleInstance = instance;
    }
    return Module;
}
} // namespace

bool HostCreate(const std::string& folder, int version) {
    HostDestroy();
    Folder = folder;
    if (Folder.empty() || Folder.back() != '\\') {
        Folder += '\\';
    }
    MakeFolders(Folder);
    Version = version;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = HostClassName;
    RegisterClassA(&windowClass); // fails harmlessly when a previous create left it registered

    // Low on the right, away from where the lyric window opens by default (50, 50).
    Window = CreateWindowExA(0, HostClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 660, 560, 320,
                             140, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    OwnHook = SetWindowsHookExA(WH_CALLWNDPROC, PassOn, nullptr, GetCurrentThreadId());
    HostPumpFor(0);
    return Window != nullptr;
}

void HostDestroy() {
    UnloadPlugin();
    HostResetVisThread();
    if (OwnHook) {
        UnhookWindowsHookEx(OwnHook);
        OwnHook = nullptr;
    }
    if (Window) {
        DestroyWindow(Window);
        Window = nullptr;
        HostPumpFor(0);
    }
    UnregisterClassA(HostClassName, GetModuleHandleA(nullptr));
    Songs.clear();
    Current = 0;
    Position = 0;
    EntryFileNull = false;
    WritePlaylistFile = true;
    QueryLog.clear();
    KeyLog.clear();
    for (int& count : SizeMessages) {
        count = 0;
    }
    CloseReceived = false;
}

HWND HostWindow() {
    return Window;
}
const std::string& HostFolder() {
    return Folder;
}

PluginModule* HostLoadPlugin(const std::string& dllPath) {
    UnloadPlugin();
    std::string plugins = Folder + "Plugins\\";
    MakeFolders(plugins);
    std::string installed = plugins + "vis_sorivel.dll";
    // The build gives its paths in the machine's own form; under Wine that file system is
    // drive Z:, where the same path names the same file.
    std::string source = dllPath;
    if (!source.empty() && source[0] == '/') {
        source = "Z:" + source;
        for (char& c : source) {
            c = c == '/' ? '\\' : c;
        }
    }
    if (!CopyFileA(source.c_str(), installed.c_str(), FALSE)) {
        return nullptr;
    }
    LoadedLibrary = LoadLibraryA(installed.c_str());
    if (!LoadedLibrary) {
        return nullptr;
    }
    typedef PluginHeader* (*GetHeader)();
    // Through void*: the export's true type is not FARPROC's.
    GetHeader getHeader = reinterpret_cast<GetHeader>(
        reinterpret_cast<void*>(GetProcAddress(LoadedLibrary, "winampVisGetHeader")));
    if (!getHeader || !TakeModule(getHeader(), LoadedLibrary)) {
        UnloadPlugin();
        return nullptr;
    }
    return Module;
}

PluginModule* HostUseLinkedPlugin(PluginHeader* (*getHeader)(), HINSTANCE instance) {
    UnloadPlugin();
    return getHeader ? TakeModule(getHeader(), instance) : nullptr;
}

std::string HostFolderForLinkedPlugin() {
    // The parent of the program's folder, as the plug-in derives its HostDirectory from its
    // module file (here the program itself).
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    size_t last = folder.rfind('\\');
    if (last == std::string::npos || last == 0) {
        return folder;
    }
    size_t previous = folder.rfind('\\', last - 1);
    return previous == std::string::npos ? std::string() : folder.substr(0, previous + 1);
}

PluginModule* HostModule() {
    return Module;
}
PluginHeader* HostHeader() {
    return Header;
}

void HostSetPlaylist(const std::vector<HostSong>& songs, int current) {
    Songs = songs;
    HostSetCurrent(current);
}

void HostSetCurrent(int index) {
    // A song change starts the new song from its beginning; an index outside the playlist
    // is kept (the plug-in then finds no entry) and leaves the title empty.
    Current = index;
    Position = 0;
    SetWindowTitle(index >= 0 && index < HostSongCount() ? Songs[index].Title : std::string());
    HostPumpFor(0);
}

int HostCurrent() {
    return Current;
}

void HostSetTitle(const std::string& title) {
    SetWindowTitle(title);
    HostPumpFor(0);
}

void HostSetPosition(int milliseconds) {
    Position = milliseconds;
}
int HostPosition() {
    return Position;
}
void HostSetVersion(int version) {
    Version = version;
}
void HostSetEntryFileNull(bool answerNull) {
    EntryFileNull = answerNull;
}
void HostSetWritePlaylistFile(bool write) {
    WritePlaylistFile = write;
}

std::string HostPlaylistFilePath() {
    return Folder + (Version >= 5812 ? "winamp.m3u" : "winamp.pl");
}

std::vector<HostLogEntry> HostQueryLog() {
    return QueryLog;
}
void HostClearQueryLog() {
    QueryLog.clear();
}

std::vector<HostKeyEntry> HostKeyLog() {
    HostPumpFor(0); // the keys are posted: let those already queued arrive
    return KeyLog;
}

bool HostCloseReceived() {
    return CloseReceived;
}

void HostConfigure() {
    if (Module && Module->ConfigureModule) {
        Module->ConfigureModule(Module);
    }
}

void HostMinimize() {
    if (Window) {
        ShowWindow(Window, SW_MINIMIZE);
        HostSyncVis();
    }
}

void HostRestore() {
    if (Window) {
        ShowWindow(Window, SW_RESTORE);
        HostSyncVis();
    }
}

void HostClose() {
    if (Window) {
        // The system's close command sends WM_CLOSE, which a hook on sent messages sees.
        SendMessageA(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
        HostSyncVis();
    }
}

bool HostWaitPumping(HANDLE done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        DWORD remaining = timeoutMs == INFINITE  ? INFINITE
                          : elapsed >= timeoutMs ? 0
                                                 : timeoutMs - elapsed;
        DWORD result = MsgWaitForMultipleObjects(1, &done, FALSE, remaining, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            return true;
        }
        if (result != WAIT_OBJECT_0 + 1) {
            return false; // timed out or the handle is unusable
        }
        HostPumpFor(0);
    }
}

void HostPumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                continue; // the host's main loop is the caller's; a stray quit ends nothing
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

int HostCurrentLength() {
    return Current >= 0 && Current < HostSongCount() ? Songs[Current].LengthSeconds : 0;
}

int HostSongCount() {
    return static_cast<int>(Songs.size());
}

int HostSizeMessages(WPARAM sizeType) {
    return sizeType < SizeTypeCount ? SizeMessages[sizeType] : 0;
}
