// The window, playlist and plug-in half of the stand-in host: the host window with the player's
// titles and its answers to the plug-in's queries, the playlist and its files, the query log,
// choosing and loading the plug-in, configure, and the window controls. Everything here runs on
// the host's main thread.
#include <cstdio>
#include "host/files.h"
#include "host/host.h"
#include "host/host_internal.h"

volatile LONG PlaybackPlaying;
volatile LONG PlaybackPaused;
volatile LONG ConfigureOpen;

namespace {
const wchar_t HostClassName[] = L"SorivelStandInHost";

// The query numbers the plug-in sends (WM_USER with these lParam values).
const LPARAM QueryVersion = 0;
const LPARAM QueryPosition = 105;
const LPARAM QueryPlaylistPosition = 120;
const LPARAM QueryEntryFile = 211;

// The player's own messages to its window: the 200 ms title scroll, and an exit asked for while
// a query of the vis thread was being answered (it runs once that answer has been given).
const UINT_PTR ScrollTimerId = 1;
const UINT ScrollIntervalMs = 200;
const UINT ExitMessage = WM_APP + 1;

// The player answers the entry file from one static buffer of this size.
const int EntryBufferSize = 1040;
const wchar_t ScrollJoin[] = L" *** ";
const int ScrollJoinLength = 5;
// The player scrolls three steps into the join before starting over.
const int ScrollJoinSteps = 3;

const int SizeTypeCount = 5; // SIZE_RESTORED .. SIZE_MAXHIDE

HWND Window;
std::string Folder;
int Version = PlayerVersion;
std::vector<HostSong> Songs;
int Current;
int Position;
bool TitleNumber = true;
bool ScrollingTitle;
int ScrollStep;
std::wstring Caption; // the title before scrolling
bool PlaylistUnsaved = true;
bool EntryFileNull;
bool WritePlaylistFile = true;
char EntryBuffer[EntryBufferSize];
std::vector<HostLogEntry> QueryLog;
std::vector<HostKeyEntry> KeyLog;
int SizeMessages[SizeTypeCount];
bool CloseReceived;
bool CloseArmed;
HostQuery CloseQuery;
// Work a test runs before each answer to one query: a host that answers slowly.
HostQuery SlowQuery;
void (*SlowWork)(void*);
void* SlowArgument;
bool Exiting;

// The playback clock while HostPlayRealTime runs: the position grows with the wall clock.
bool ClockRunning;
DWORD ClockStart;

// A pass-through hook of the main thread's own. Wine keeps, per thread, a note of which hook
// kinds are installed and renews it rarely; without a WH_CALLWNDPROC hook of its own the main
// thread would go on believing there is none, and the plug-in's hook (installed later, from
// the vis thread) would miss the size messages that minimising sends.
HHOOK OwnHook;

std::string Installed; // the module file, empty for a linked plug-in
HMODULE Selection;     // the host's load from choosing the plug-in until the vis thread's
HMODULE Held;          // HostHoldPlugin's load
PluginHeader* (*LinkedGetHeader)();
HINSTANCE LinkedInstance;
PluginHeader* Header;
PluginModule* Module;

// Configure's message-loop callback.
void (*WhileOpen)(void*);
void* WhileOpenArgument;
UINT_PTR WhileOpenTimer;

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

std::string Encoded(const std::wstring& wide, UINT codePage, bool* lost = nullptr) {
    if (lost) {
        *lost = false;
    }
    if (wide.empty()) {
        return std::string();
    }
    BOOL usedDefault = FALSE;
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, used);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length,
                        nullptr, used);
    if (lost) {
        *lost = usedDefault != FALSE;
    }
    return text;
}

bool IsUrl(const std::string& path) {
    return path.find("://") != std::string::npos;
}

bool InPlaylist(int index) {
    return index >= 0 && index < HostSongCount();
}

// "5.9.2" from 0x5092: the digits of the hex-coded version.
std::string VersionText() {
    char text[32];
    snprintf(text, sizeof text, "%x.%x.%x", (Version >> 12) & 0xF, (Version >> 4) & 0xFF,
             Version & 0xF);
    return text;
}

// The player's title for the current state: "N. Artist - Title - Winamp", with " [Paused]" or
// " [Stopped]"; with nothing to play, the program's name and version.
std::wstring PlayerCaption() {
    if (!InPlaylist(Current)) {
        return Wide("Winamp " + VersionText());
    }
    std::string text;
    if (TitleNumber) {
        text = std::to_string(Current + 1) + ". ";
    }
    text += Songs[Current].Title + " - Winamp";
    if (!PlaybackPlaying) {
        text += " [Stopped]";
    } else if (PlaybackPaused) {
        text += " [Paused]";
    }
    return Wide(text);
}

void ShowText(const std::wstring& text) {
    if (Window) {
        SetWindowTextW(Window, text.c_str());
    }
}

// A new title starts the scroll over from the title itself.
void SetCaption(const std::wstring& caption) {
    Caption = caption;
    ScrollStep = 0;
    ShowText(Caption);
    HostPumpFor(0);
}

// One scroll step: the title from its next character on, the join, and the title again; past
// the title's end, the rest of the join, the title and the join.
std::wstring ScrolledCaption(int step) {
    int length = static_cast<int>(Caption.size());
    std::wstring join(ScrollJoin);
    if (step < length) {
        return Caption.substr(static_cast<size_t>(step)) + join + Caption;
    }
    return join.substr(static_cast<size_t>(step - length)) + Caption + join;
}

void ScrollOnce() {
    if (!ScrollingTitle || Caption.empty()) {
        return;
    }
    ShowText(ScrolledCaption(ScrollStep));
    if (++ScrollStep >= static_cast<int>(Caption.size()) + ScrollJoinSteps) {
        ScrollStep = 0;
    }
}

void WritePlaylistAs(const std::string& path, UINT codePage, bool mark) {
    std::wstring text = L"#EXTM3U\r\n";
    for (const HostSong& song : Songs) {
        text += L"#EXTINF:" + std::to_wstring(song.LengthSeconds) + L"," + Wide(song.Title) +
                L"\r\n" + Wide(song.Path) + L"\r\n";
    }
    WriteWholeFile(path,
                   (mark ? std::string("\xEF\xBB\xBF") : std::string()) + Encoded(text, codePage));
}

// The player writes its playlist only when it changed since the last write: ANSI and UTF-8
// copies from 5812 on, the older players' winamp.pl below.
void WritePlaylist() {
    if (!WritePlaylistFile || !PlaylistUnsaved) {
        return;
    }
    PlaylistUnsaved = false;
    if (Version >= 5812) {
        WritePlaylistAs(Folder + "Winamp.m3u", CP_ACP, false);
        WritePlaylistAs(Folder + "Winamp.m3u8", CP_UTF8, true);
    } else {
        WritePlaylistAs(Folder + "winamp.pl", CP_ACP, false);
    }
}

void LogQuery(HostQuery query, WPARAM argument) {
    QueryLog.push_back({query, argument});
}

// An armed close happens just before the answer: the hook sees WM_CLOSE while the plug-in is
// still inside its tick. So does a slow answer's work.
void CloseIfArmed(HostQuery query) {
    if (SlowWork != nullptr && SlowQuery == query) {
        SlowWork(SlowArgument);
    }
    if (CloseArmed && CloseQuery == query && Window) {
        CloseArmed = false;
        SendMessageW(Window, WM_CLOSE, 0, 0);
    }
}

int PositionAnswer() {
    if (!PlaybackPlaying) {
        return -1;
    }
    if (ClockRunning && !PlaybackPaused) {
        return Position + static_cast<int>(GetTickCount() - ClockStart);
    }
    return Position;
}

LRESULT AnswerQuery(WPARAM wParam, LPARAM lParam) {
    switch (lParam) {
    case QueryVersion:
        LogQuery(HostQuery::Version, wParam);
        CloseIfArmed(HostQuery::Version);
        return Version;
    case QueryPosition:
        if (wParam == 1) {
            LogQuery(HostQuery::Length, wParam);
            CloseIfArmed(HostQuery::Length);
            return HostCurrentLength();
        }
        LogQuery(HostQuery::Position, wParam);
        CloseIfArmed(HostQuery::Position);
        return PositionAnswer();
    case QueryPlaylistPosition:
        // The plug-in may read the file as soon as this answer arrives, so it is written first.
        LogQuery(HostQuery::PlaylistPosition, wParam);
        CloseIfArmed(HostQuery::PlaylistPosition);
        WritePlaylist();
        return Songs.empty() ? -1 : Current;
    case QueryEntryFile: {
        LogQuery(HostQuery::EntryFile, wParam);
        CloseIfArmed(HostQuery::EntryFile);
        int index = static_cast<int>(wParam);
        if (EntryFileNull || !InPlaylist(index)) {
            return 0;
        }
        // One static buffer, as the player's: the answer stays until the next query.
        lstrcpynA(EntryBuffer, HostEntryFileAnswer(index).c_str(), EntryBufferSize);
        return reinterpret_cast<LRESULT>(EntryBuffer);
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
        CloseIfArmed(HostQuery::Title);
    }
    return DefWindowProcW(window, WM_GETTEXT, wParam, lParam);
}

LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam < SizeTypeCount) {
        ++SizeMessages[wParam];
    }
    return DefWindowProcW(window, WM_SIZE, wParam, lParam);
}

// The player's exit: the visualisation is stopped before the window is destroyed.
void Exit() {
    if (Exiting || !Window) {
        return;
    }
    Exiting = true;
    KillTimer(Window, ScrollTimerId);
    HostStopVis();
    HWND window = Window;
    Window = nullptr;
    DestroyWindow(window);
    HostPumpFor(0);
    Exiting = false;
}

LRESULT OnClose(HWND window) {
    CloseReceived = true;
    // Inside the answer to a query of the vis thread the stop cannot wait for that thread,
    // which waits for this answer; the exit follows as soon as the answer has been given.
    if (InSendMessage()) {
        PostMessageW(window, ExitMessage, 0, 0);
    } else {
        Exit();
    }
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
        return OnClose(window);
    case WM_TIMER:
        if (wParam == ScrollTimerId) {
            ScrollOnce();
        }
        return 0;
    case ExitMessage:
        Exit();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        return OnKey(message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(OwnHook, code, wParam, lParam);
}

void UnloadPlugin() {
    HostStopVis(); // quits a running plug-in first; nothing when no vis thread is there
    if (Held) {
        FreeLibrary(Held);
        Held = nullptr;
    }
    if (Selection) {
        FreeLibrary(Selection);
        Selection = nullptr;
    }
    Installed.clear();
    LinkedGetHeader = nullptr;
    LinkedInstance = nullptr;
    Header = nullptr;
    Module = nullptr;
}

PluginHeader* HeaderOf(HMODULE library) {
    typedef PluginHeader* (*GetHeader)();
    // Through void*: the export's true type is not FARPROC's.
    GetHeader getHeader = reinterpret_cast<GetHeader>(
        reinterpret_cast<void*>(GetProcAddress(library, "winampVisGetHeader")));
    return getHeader ? getHeader() : nullptr;
}

// Loads the installed file and takes its module; null (and nothing loaded) when that fails.
HMODULE LoadInstalled(PluginHeader** header, PluginModule** module) {
    HMODULE library = LoadLibraryA(Installed.c_str());
    if (!library) {
        return nullptr;
    }
    *header = HeaderOf(library);
    *module = HostTakeModule(*header, library);
    if (!*module) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
}

void SetPlayback(bool playing, bool paused) {
    InterlockedExchange(&PlaybackPlaying, playing ? 1 : 0);
    InterlockedExchange(&PlaybackPaused, paused ? 1 : 0);
}

void CALLBACK RunWhileOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    WhileOpenTimer = 0;
    void (*function)(void*) = WhileOpen;
    WhileOpen = nullptr;
    if (function) {
        function(WhileOpenArgument);
    }
}
} // namespace

bool HostCreate(const std::string& folder, int version) {
    HostDestroy();
    Folder = AsFolder(folder);
    MakeFolders(Folder);
    Version = version;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = HostClassName;
    RegisterClassW(&windowClass); // fails harmlessly when a previous create left it registered

    // Low on the right, away from where the lyric window opens by default (50, 50).
    Window = CreateWindowExW(0, HostClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 660, 560, 320,
                             140, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    OwnHook = SetWindowsHookExA(WH_CALLWNDPROC, PassOn, nullptr, GetCurrentThreadId());
    SetPlayback(false, false);
    SetCaption(PlayerCaption());
    return Window != nullptr;
}

void HostDestroy() {
    if (Window) {
        SendMessageW(Window, WM_CLOSE, 0, 0);
    }
    UnloadPlugin();
    HostResetVisThread();
    if (OwnHook) {
        UnhookWindowsHookEx(OwnHook);
        OwnHook = nullptr;
    }
    if (Window) {
        DestroyWindow(Window);
        Window = nullptr;
    }
    HostPumpFor(0);
    UnregisterClassW(HostClassName, GetModuleHandleA(nullptr));
    Songs.clear();
    Current = 0;
    Position = 0;
    SetPlayback(false, false);
    TitleNumber = true;
    ScrollingTitle = false;
    ScrollStep = 0;
    Caption.clear();
    PlaylistUnsaved = true;
    EntryFileNull = false;
    WritePlaylistFile = true;
    QueryLog.clear();
    KeyLog.clear();
    for (int& count : SizeMessages) {
        count = 0;
    }
    CloseReceived = false;
    CloseArmed = false;
    SlowWork = nullptr;
    ClockRunning = false;
    HostSetStopLimits(2000, INFINITE);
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
    if (!CopyFileA(WindowsPath(dllPath).c_str(), installed.c_str(), FALSE)) {
        return nullptr;
    }
    Installed = installed;
    Selection = LoadInstalled(&Header, &Module);
    if (!Selection) {
        UnloadPlugin();
        return nullptr;
    }
    return Module;
}

PluginModule* HostUseLinkedPlugin(PluginHeader* (*getHeader)(), HINSTANCE instance) {
    UnloadPlugin();
    if (!getHeader) {
        return nullptr;
    }
    LinkedGetHeader = getHeader;
    LinkedInstance = instance;
    Header = getHeader();
    Module = HostTakeModule(Header, instance);
    return Module;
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
    return LinkedGetHeader || HostPluginLoaded() ? Module : nullptr;
}
PluginHeader* HostHeader() {
    return LinkedGetHeader || HostPluginLoaded() ? Header : nullptr;
}
std::string HostInstalledPlugin() {
    return Installed;
}
bool HostPluginLoaded() {
    return !Installed.empty() && GetModuleHandleA(Installed.c_str()) != nullptr;
}

void HostHoldPlugin(bool hold) {
    if (hold && !Held && !Installed.empty()) {
        PluginHeader* header = nullptr;
        PluginModule* module = nullptr;
        Held = LoadInstalled(&header, &module);
        if (Held) {
            Header = header;
            Module = module;
        }
    } else if (!hold && Held) {
        FreeLibrary(Held);
        Held = nullptr;
    }
}

HostPluginSource HostSelectedPlugin() {
    return {Installed, LinkedGetHeader, LinkedInstance};
}

PluginModule* HostTakeModule(PluginHeader* header, HINSTANCE instance) {
    PluginModule* module = header && header->ModuleByIndex ? header->ModuleByIndex(0) : nullptr;
    if (module) {
        module->HostWindow = Window;
        module->ModuleInstance = instance;
        module->SampleRate = 44100;
        module->ChannelCount = 2;
    }
    return module;
}

void HostVisLoaded(PluginModule* module, PluginHeader* header) {
    Module = module;
    Header = header;
    // From here the vis thread's load keeps the module; once its run ends, it is unloaded.
    if (Selection) {
        FreeLibrary(Selection);
        Selection = nullptr;
    }
}

void HostSetPlaylist(const std::vector<HostSong>& songs, int current) {
    Songs = songs;
    PlaylistUnsaved = true;
    HostSetCurrent(current);
}

void HostSetCurrent(int index) {
    // A song change plays the new song from its beginning; an index outside the playlist is
    // kept (the plug-in then finds no entry) and stops.
    Current = index;
    Position = 0;
    ClockStart = GetTickCount();
    SetPlayback(InPlaylist(index), false);
    SetCaption(PlayerCaption());
}

int HostCurrent() {
    return Current;
}

void HostPlay() {
    if (PlaybackPlaying && PlaybackPaused) {
        ClockStart = GetTickCount();
        SetPlayback(true, false);
        SetCaption(PlayerCaption());
    } else if (!PlaybackPlaying) {
        HostSetCurrent(Current);
    }
}

void HostPause() {
    if (PlaybackPlaying && !PlaybackPaused) {
        Position = PositionAnswer();
        SetPlayback(true, true);
        SetCaption(PlayerCaption());
    }
}

void HostStop() {
    if (PlaybackPlaying) {
        SetPlayback(false, false);
        SetCaption(PlayerCaption());
    }
}

bool HostPlaying() {
    return PlaybackPlaying != 0;
}
bool HostPaused() {
    return PlaybackPaused != 0;
}

void HostSetTitle(const std::string& title) {
    SetCaption(Wide(title));
}

std::string HostTitle() {
    if (!Window) {
        return std::string();
    }
    int length = GetWindowTextLengthW(Window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(Window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return Encoded(text, CP_UTF8);
}

void HostSetTitleNumber(bool on) {
    TitleNumber = on;
    SetCaption(PlayerCaption());
}

void HostSetScrollingTitle(bool on) {
    ScrollingTitle = on;
    SetCaption(Caption);
    if (Window && ClockRunning) {
        if (on) {
            SetTimer(Window, ScrollTimerId, ScrollIntervalMs, nullptr);
        } else {
            KillTimer(Window, ScrollTimerId);
        }
    }
}

void HostScrollTitle() {
    ScrollOnce();
    HostPumpFor(0);
}

void HostSetPosition(int milliseconds) {
    Position = milliseconds;
    ClockStart = GetTickCount();
}
int HostPosition() {
    return PositionAnswer();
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
    return Folder + (Version >= 5812 ? "Winamp.m3u" : "winamp.pl");
}

std::string HostEntryFileAnswer(int index) {
    if (!InPlaylist(index)) {
        return std::string();
    }
    const std::string& path = Songs[index].Path;
    std::wstring wide = Wide(path);
    bool lost = false;
    std::string ansi = Encoded(wide, CP_ACP, &lost);
    if (!lost || IsUrl(path)) {
        return ansi;
    }
    // A name the ANSI code page cannot hold: the file's short name opens the same file.
    wchar_t shortName[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(wide.c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return ansi;
    }
    std::string shortAnsi = Encoded(shortName, CP_ACP, &lost);
    return lost ? ansi : shortAnsi;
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

void HostConfigure(void (*whileOpen)(void*), void* argument) {
    WhileOpen = whileOpen;
    WhileOpenArgument = argument;
    if (whileOpen) {
        WhileOpenTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunWhileOpen);
    }
    InterlockedIncrement(&ConfigureOpen);
    HostWakeVis();
    if (LinkedGetHeader) {
        PluginModule* module = HostTakeModule(LinkedGetHeader(), LinkedInstance);
        if (module && module->ConfigureModule) {
            module->ConfigureModule(module);
        }
    } else if (!Installed.empty()) {
        // A load of its own around the call, whether or not the vis thread holds the module.
        PluginHeader* header = nullptr;
        PluginModule* module = nullptr;
        HMODULE library = LoadInstalled(&header, &module);
        if (library) {
            if (module->ConfigureModule) {
                module->ConfigureModule(module);
            }
            FreeLibrary(library);
        }
    }
    InterlockedDecrement(&ConfigureOpen);
    if (WhileOpenTimer) {
        KillTimer(nullptr, WhileOpenTimer);
        WhileOpenTimer = 0;
    }
    WhileOpen = nullptr;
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
        SendMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
        HostPumpFor(0);
    }
}

void HostCloseAtQuery(HostQuery query) {
    CloseArmed = true;
    CloseQuery = query;
}

void HostBeforeAnswer(HostQuery query, void (*work)(void*), void* argument) {
    SlowQuery = query;
    SlowArgument = argument;
    SlowWork = work;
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
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                continue; // the host's main loop is the caller's; a stray quit ends nothing
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

int HostCurrentLength() {
    return InPlaylist(Current) ? Songs[Current].LengthSeconds : -1;
}

int HostSongCount() {
    return static_cast<int>(Songs.size());
}

int HostSizeMessages(WPARAM sizeType) {
    return sizeType < SizeTypeCount ? SizeMessages[sizeType] : 0;
}

// The real-time clock and the scrolling title's timer, for HostPlayRealTime.
void HostRunClock(bool run) {
    if (run && !ClockRunning) {
        ClockStart = GetTickCount();
        ClockRunning = true;
        if (ScrollingTitle && Window) {
            SetTimer(Window, ScrollTimerId, ScrollIntervalMs, nullptr);
        }
    } else if (!run && ClockRunning) {
        Position = PositionAnswer() < 0 ? Position : PositionAnswer();
        ClockRunning = false;
        if (Window) {
            KillTimer(Window, ScrollTimerId);
        }
    }
}
