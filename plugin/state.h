// What the plug-in knows at run time besides its settings and the loaded lyric.
#pragma once
#include <windows.h>

// Sharing across threads. The lyric window, its procedure, initialise, render and quit run on
// the vis thread; the hook on the host window's thread; configure and its dialog on the host's
// main thread. The rules that keep these words safe:
//  - The hook writes only Quitting (InterlockedExchange) and posts everything else it must do
//    (hide, refit) to the lyric window, so flags, handles and ScrollState are otherwise touched
//    on the vis thread alone. Every flag is a naturally aligned 32-bit word.
//  - DrawingLock guards what the preferences apply replaces while a frame may be drawing or a
//    fit measuring: LyricFont, BackgroundBrush and LineHeight. Its holders never send a message
//    to another thread while they hold it, so it cannot deadlock against the host's queries.
//  - Settings written by the apply (plain words, and texts that the next lookup reads) take
//    effect through LastTitle, which the apply empties last: the next tick looks up again.
struct DisplayStateRecord {
    HHOOK HostHook;
    HWND HostWindow;
    HWND LyricWindow;
    HMENU ContextMenu;
    HBITMAP BackBuffer;
    HBITMAP BackgroundSnapshot;
    HFONT LyricFont;
    HBRUSH BackgroundBrush;
    volatile LONG FullScreen;
    volatile LONG NoLyrics;
    volatile LONG CapturePending;
    volatile LONG Quitting;
    volatile LONG RestoringFromTray;
    volatile LONG RecaptureNeeded;
    volatile LONG Painting;
    volatile LONG Hidden;
    volatile LONG HostMinimized;
    volatile LONG InSizeMove;
};

extern DisplayStateRecord DisplayState;

extern HINSTANCE ModuleInstance;
extern RECT NormalWindowRect;
const int TitleBufferSize = 260;
extern char LastTitle[TitleBufferSize];
extern int LineHeight;
const int PathBufferSize = 260;
extern char HostDirectory[PathBufferSize];

// HostDirectory from the module file's full path: the parent of the module's folder, with its
// trailing backslash; empty with one backslash in the path, the whole path with none.
void ComputeHostDirectory(const char* modulePath, char* out, int outSize);
