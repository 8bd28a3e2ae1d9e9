// How Settings are shared between the run's thread and the threads that change them.
//
// While a run goes on, its thread (the vis thread: initialise, render, quit, the lyric window)
// reads Settings in the middle of lookups, fits and frames, which send the host queries and so
// cannot hold a lock. So no other thread writes Settings while the run's thread may be inside
// such work: a writer (the preferences dialog's partial load, apply and partial save on the
// host's thread) asks the run's thread to stop at a safe point (the start of a render tick,
// or a message of its own between two messages of the lyric window), and changes Settings
// while it waits there, or while it is inside a lookup that reads a copy of them (see below).
// Lookups and frames therefore see the settings from before a change or after it, never half
// of each, and a reload a change asks for by emptying LastTitle is never written over by a
// tick in progress. Neither side holds a lock while it waits for the other.
#pragma once
#include <windows.h>

// The lyric window's message that lets a writer in: the run's thread handles it between two
// messages, where it is never inside a lookup, a fit or a frame.
const UINT SettingsSafePointMessage = WM_APP + 3;

// The calling thread owns Settings from now on: initialise, before it loads them.
void ClaimSettings();
// No run owns Settings any more: quit, after its save, and a failed initialise.
void ReleaseSettingsClaim();

// Runs work(argument, running) where no run can read Settings meanwhile: at once when no run
// owns them or the caller is the run's thread, else while the run's thread waits at its next
// safe point. `running` tells the work whether a run owns the settings. Writers are served one
// at a time. A run's thread that comes to no safe point within WriterWaitMs (a host that has
// stopped ticking and pumping) does not hold the writer up for good: the work then runs anyway.
typedef void (*SettingsWork)(void* argument, bool running);
void ChangeSettings(SettingsWork work, void* argument);
const DWORD WriterWaitMs = 5000;

// A safe point of the run's thread: lets a waiting writer change Settings and returns when it
// has. Does nothing on any other thread or with no writer waiting.
void ServeSettingsChanges();

// A lookup may take seconds (a lyrics folder on a slow share), and no writer waits that long:
// the run's thread brackets a lookup that reads only a copy of Settings, taken before Begin,
// with these two, and writers go ahead at once meanwhile. End returns when no writer is inside
// any more, and tells whether Settings changed during the lookup: the lookup then used the old
// ones (and a reload the change asked for by emptying LastTitle must not be written over), so
// the caller runs it again. Run's thread only; End without Begin returns false.
void BeginLookupWithoutSettings();
bool EndLookupWithoutSettings();
