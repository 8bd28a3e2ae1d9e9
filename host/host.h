// The stand-in host player: what a test, the demo or the benchmark needs of a player to run a
// vis plug-in. The thread that calls HostCreate is the host's main thread: it owns the host
// window, answers the plug-in's queries and runs configure. The plug-in's initialise, render
// and quit run on a vis thread of the host's own, which pumps its messages between ticks.
//
// Every control below returns once its effect has been delivered (the vis thread has run the
// ticks, the hook's posted work has been handled, ...). While a control waits, the main thread
// keeps pumping its messages, so the plug-in's sent queries are answered and nothing deadlocks.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "plugin/module.h"

struct HostSong {
    std::string Path;  // full file path; the playlist file and the entry-file query give it
    std::string Title; // window title while the song is current
    int LengthSeconds; // what the length query answers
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
// query answers (playlist file winamp.m3u from 5812, winamp.pl below).
bool HostCreate(const std::string& folder, int version = 5900);
// Ends the vis thread (quitting the plug-in if it runs), unloads a loaded DLL, destroys the
// host window. Safe to call more than once.
void HostDestroy();

HWND HostWindow();
const std::string& HostFolder();

// Installs `dllPath` (a Windows path, or an absolute path of the build machine, taken as
// drive Z: under Wine) as folder\Plugins\vis_sorivel.dll, loads it, takes module 0 of its header
// and fills in the module's host window and instance. Null when any step fails.
PluginModule* HostLoadPlugin(const std::string& dllPath);
// The same for a plug-in linked into the calling program (tests that read its records). The
// host's folder must then be the parent of the program's folder, where the plug-in looks for
// the playlist file: HostCreate(HostFolderForLinkedPlugin()).
PluginModule* HostUseLinkedPlugin(PluginHeader* (*getHeader)(), HINSTANCE instance);
std::string HostFolderForLinkedPlugin();
PluginModule* HostModule();
// winampVisGetHeader of the loaded plug-in (null for a linked one before HostUseLinkedPlugin).
PluginHeader* HostHeader();

// Playlist and playback. Changing the current song changes the window title (a new song).
void HostSetPlaylist(const std::vector<HostSong>& songs, int current = 0);
void HostSetCurrent(int index); // the new song starts at position 0
int HostCurrent();
void HostSetTitle(const std::string& title); // the title alone, as a player's status text may
void HostSetPosition(int milliseconds);
int HostPosition();
void HostSetVersion(int version);
// When set, the entry-file query answers null, so the plug-in reads the playlist file.
void HostSetEntryFileNull(bool answerNull);
// When set, the playlist-position query writes no playlist file (a missing-file case).
void HostSetWritePlaylistFile(bool write);
// The playlist file the position query writes: folder + winamp.m3u or winamp.pl.
std::string HostPlaylistFilePath();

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

// The vis thread. HostStartVis creates it and runs InitialiseModule there; its answer is
// returned (-1 when no module is loaded). A failed initialise ends the thread at once, and
// the plug-in is not asked to quit. Between controls the vis thread handles only messages sent
// to it from other threads; posted work and paints wait for the next tick or sync.
int HostStartVis();
// Runs `count` RenderTicks on the vis thread, pumping its messages after each, and stops early
// at the first tick that answers 1 (the host then ends the run: later calls tick no more and
// answer 1; QuitModule follows at HostStopVis). Returns the last answer, -1 without a vis thread.
int HostTick(int count = 1);
// Runs a function on the vis thread, between ticks, and waits for it.
void HostRunOnVisThread(void (*function)(void*), void* argument);
// Lets the vis thread handle every message already queued for it (posted work, paints).
void HostSyncVis();
// Calls QuitModule on the vis thread and ends the thread.
void HostStopVis();
bool HostVisRunning(); // initialised, and no tick has answered 1 yet
DWORD HostVisThreadId();
// Real time: the playback clock advances with the wall clock from the current position and
// the vis thread ticks every Delay ms of the module, moving to the next song at each song's
// end, for `milliseconds` or until a tick answers 1 or the playlist ends. Returns the number
// of ticks made. `everyTick`, when given, runs on the main thread about every 100 ms.
int HostPlayRealTime(int milliseconds, void (*everyTick)(void*) = nullptr,
                     void* argument = nullptr);

// Runs ConfigureModule on the calling (main) thread; returns when the dialog has closed.
void HostConfigure();

// The host window as a user would move it. Each returns once the hook's posted work has been
// handled by the vis thread.
void HostMinimize();
void HostRestore();
// Closes the host window as the system's close command does (WM_CLOSE is sent). The window
// itself stays until HostDestroy, so the vis thread can see the quit and be stopped.
void HostClose();

// Pumps the calling thread's messages until `done` is signalled or `timeoutMs` has passed.
bool HostWaitPumping(HANDLE done, DWORD timeoutMs);
