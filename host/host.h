// The stand-in host player: what a test, the demo or the benchmark needs of a player to run a
// vis plug-in, behaving as the player does. The thread that calls HostCreate is the host's main
// thread: it owns the host window, answers the plug-in's queries and runs configure. The
// plug-in is loaded, initialised, rendered, quit and unloaded on a vis thread of the host's own.
//
// The vis thread runs the player's loop: each pass handles one queued message (WM_QUIT ends the
// loop), or, with the queue empty, calls RenderTick while playing and once more after a stop
// (never while paused) and then sleeps the module's Delay without handling messages. A render
// answering non-zero ends the loop: QuitModule, and the module is unloaded on the vis thread.
// A failed initialise gets no quit; the module is unloaded.
//
// Time is the caller's: tests drive the loop step by step (HostTick grants render passes, the
// playback position is what HostSetPosition set), and HostPlayRealTime lets the loop and the
// playback clock run on the wall clock. Every control returns once its effect has been
// delivered; while a control waits, the main thread keeps pumping its messages, so the
// plug-in's sent queries are answered and nothing deadlocks.
//
// Texts given to the host (paths, titles) are UTF-8; the host sets its window title as Unicode
// and answers the plug-in's ANSI queries in the ANSI code page, as the player does.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "plugin/module.h"

// The version the player answers: 5.9.2, hex-coded.
const int PlayerVersion = 0x5092;

struct HostSong {
    std::string Path;  // full file path, or a stream's URL
    std::string Title; // the playlist's title ("Artist - Title")
    int LengthSeconds; // -1 for a stream or an unknown length
};

// One answered query, in the order the plug-in sent them. Title entries are the window-text
// reads sent from another thread (the plug-in's, from the vis thread): the system and the main
// thread read the title too and are left out.
enum class HostQuery { Title, Version, Position, Length, PlaylistPosition, EntryFile };
struct HostLogEntry {
    HostQuery Query;
    WPARAM Argument; // the entry index for EntryFile, else the message's wParam
};

// Creates the host window on the calling thread. `folder` is the host program's folder (a
// Windows path ending in a backslash); it is created when missing. Version: what the version
// query answers; from 5812 the playlist is written as Winamp.m3u and Winamp.m3u8, below as
// winamp.pl (the older players' file).
bool HostCreate(const std::string& folder, int version = PlayerVersion);
// The player's exit: WM_CLOSE is sent to the host window, which stops the visualisation and
// then destroys itself; a module still held is unloaded. Safe to call more than once.
void HostDestroy();

HWND HostWindow();
const std::string& HostFolder();

// Installs `dllPath` (a Windows path, or an absolute path of the build machine, taken as
// drive Z: under Wine) as folder\Plugins\vis_sorivel.dll and selects it: loads it, takes module
// 0 of its header and fills in the module's host window and instance. The host keeps this load
// only until the vis thread has loaded the file itself at HostStartVis; after a run the module
// is unloaded as the player unloads it. Null when any step fails.
PluginModule* HostLoadPlugin(const std::string& dllPath);
// The same for a plug-in linked into the calling program (tests that read its records); it is
// never unloaded. The host's folder must then be the parent of the program's folder, where the
// plug-in looks for the playlist file: HostCreate(HostFolderForLinkedPlugin()).
PluginModule* HostUseLinkedPlugin(PluginHeader* (*getHeader)(), HINSTANCE instance);
std::string HostFolderForLinkedPlugin();
// The module while its file is loaded (or the linked one); null once it has been unloaded.
PluginModule* HostModule();
// winampVisGetHeader of the loaded plug-in.
PluginHeader* HostHeader();
// The installed module file (empty for a linked plug-in) and whether it is loaded now.
std::string HostInstalledPlugin();
bool HostPluginLoaded();
// Keeps a load of the module file of the host's own, as the player's configure call does while
// it runs: stop and start then happen in one load of the module.
void HostHoldPlugin(bool hold);

// Playlist and playback. Setting the playlist or the current song starts playing it from 0.
void HostSetPlaylist(const std::vector<HostSong>& songs, int current = 0);
void HostSetCurrent(int index);
int HostCurrent();
void HostPlay();  // plays the current song from the start, or resumes a paused one
void HostPause(); // the title gains " [Paused]"; the vis loop renders nothing meanwhile
void HostStop();  // the title gains " [Stopped]"; position -1; one more render follows
bool HostPlaying();
bool HostPaused();
// The title alone, as a player's status text may set it (UTF-8); the next song change or
// playback change writes the player's own title again.
void HostSetTitle(const std::string& title);
std::string HostTitle(); // the window title now, UTF-8
// The playlist number in front of the title ("N. "); on by default, as in the player.
void HostSetTitleNumber(bool on);
// The scrolling taskbar title: rewritten every 200 ms while playing in real time, each time
// moved on by one character, its pieces joined by " *** ". HostScrollTitle moves it on once
// (what one 200 ms step does), for step-by-step driving.
void HostSetScrollingTitle(bool on);
void HostScrollTitle();
void HostSetPosition(int milliseconds);
int HostPosition(); // the position the host answers now (-1 while stopped)
void HostSetVersion(int version);
// When set, the entry-file query answers null, so the plug-in reads the playlist file.
void HostSetEntryFileNull(bool answerNull);
// When cleared, the playlist-position query writes no playlist file (a missing-file case).
void HostSetWritePlaylistFile(bool write);
// The playlist file the plug-in reads: folder + Winamp.m3u, or winamp.pl below 5812.
std::string HostPlaylistFilePath();
// What the entry-file query gives for an entry (ANSI): the path, its 8.3 short name when the
// ANSI code page cannot hold it, or the path with '?' when there is no short name.
std::string HostEntryFileAnswer(int index);

std::vector<HostLogEntry> HostQueryLog();
void HostClearQueryLog();

// Keys the plug-in forwarded to the host window (posted), in the order they arrived; those
// already queued are handled first.
struct HostKeyEntry {
    UINT Message; // WM_KEYDOWN or WM_KEYUP
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<HostKeyEntry> HostKeyLog();
// Whether the host window has received WM_CLOSE since HostCreate.
bool HostCloseReceived();

// The vis thread. HostStartVis creates it; it loads the module and runs InitialiseModule, whose
// answer is returned (-1 when no plug-in is selected). A failed initialise ends the thread.
int HostStartVis();
// Grants the vis loop `count` render passes and returns when they are done and the messages
// queued by then are handled. Each pass renders while playing (and once after a stop) and
// renders nothing while paused. Returns 1 once the run has ended (a render answered non-zero,
// WM_QUIT reached the loop, or the host stopped it), 0 while it goes on, -1 without a vis thread.
int HostTick(int count = 1);
// The number of RenderTick calls since the vis thread started.
int HostRenderCount();
// Runs a function on the vis thread, between passes, and waits for it.
void HostRunOnVisThread(void (*function)(void*), void* argument);
// Lets the vis loop handle every message already queued for it (posted work, paints).
void HostSyncVis();
// Stops the visualisation as the player does: the loop is told to end, the main thread pumps
// its messages for at most the pumping limit (2 s) while waiting for the vis thread, then waits
// without pumping. The loop ends, QuitModule runs on the vis thread, and the main thread
// unloads the module. Returns false when the vis thread did not end within the wait limit
// (then the host pumps until it ends, so a test can go on).
bool HostStopVis();
void HostSetStopLimits(DWORD pumpMs, DWORD waitMs); // defaults: 2000, INFINITE
bool HostVisRunning();                              // initialised, and the loop has not ended
DWORD HostVisThreadId();
// Real time: the vis loop sleeps Delay ms between renders and the playback clock follows the
// wall clock from the current position, moving to the next song at each song's end (stopping
// after the last), for `milliseconds` (-1: until the playlist ends) or until the run ends.
// Returns the number of renders made. `everyTick`, when given, runs on the main thread about
// every 100 ms.
int HostPlayRealTime(int milliseconds, void (*everyTick)(void*) = nullptr,
                     void* argument = nullptr);

// Configure, as the player runs it: on the calling (main) thread, between a load and an unload
// of the module file of its own; a running visualisation goes on meanwhile. `whileOpen`, when
// given, runs once on the main thread from inside the configure call's message loop (a dialog
// open), so a test can tick the vis thread and close the dialog from there.
void HostConfigure(void (*whileOpen)(void*) = nullptr, void* argument = nullptr);

// The host window as a user would move it. Each returns once the hook's posted work has been
// handled by the vis thread.
void HostMinimize();
void HostRestore();
// Closes the host window as the system's close command does: the player's exit (HostDestroy's
// first half); the window is gone afterwards.
void HostClose();
// Arms a close of the host window at the next answer to `query`: WM_CLOSE is sent to the host
// window just before the answer (the hook sees it while the plug-in is inside its tick), and
// the exit runs as soon as that answer has been given.
void HostCloseAtQuery(HostQuery query);
// A host that answers `query` slowly: work(argument) runs on the main thread before every
// answer to it, while the plug-in waits inside its call (a test scrolls the title or works the
// preferences dialog there). A null work ends it; HostDestroy does too.
void HostBeforeAnswer(HostQuery query, void (*work)(void*), void* argument);
// Whether the last stop had to wait past its limits for the vis thread (see HostStopVis).
bool HostLastStopTimedOut();

// Pumps the calling thread's messages until `done` is signalled or `timeoutMs` has passed.
bool HostWaitPumping(HANDLE done, DWORD timeoutMs);
