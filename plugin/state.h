// What the plug-in knows at run time besides its settings and the loaded lyric.
#pragma once
#include <windows.h>

// Sharing across threads. The lyric window, its procedure, initialise, render and quit run on
// the vis thread; the hook on the host window's thread; configure and its dialog on the host's
// main thread. The rules that keep these words safe:
//  - The hook writes only Quitting (InterlockedExchange) and posts everything else it must do
//    (hide, refit) to the lyric window, so flags, handles and ScrollState are otherwise touched
//    on the vis thread alone. Every flag is a naturally aligned 32-bit word.
//  - The drawing objects (LyricFont, BackgroundBrush, LineHeight, BackBuffer, BackgroundSnapshot)
//    belong to their owner in display/drawing.h and are used under its drawing lock.
//  - Settings written from another thread (the preferences dialog's partial load, apply and
//    partial save) change only while the vis thread waits at a safe point between ticks (see
//    settings/sharing.h), so a lookup, a fit or a frame sees them whole, and the reload an
//    apply asks for by emptying LastTitle is never written over by a tick in progress.
// The flags that describe the lyric window (FullScreen, CapturePending, Hidden, HostMinimized,
// InSizeMove, RecaptureNeeded) are lowered when the window is destroyed, so the render tick can
// answer a quit and a second initialise in the same load starts from a window that matches them.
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
