#include "settings/sharing.h"
#include "plugin/module_lock.h"
#include "plugin/state.h"

namespace {

// Serves writers one at a time, and keeps a claim from starting while a writer that found no
// run is changing Settings. The run's thread takes it only to claim, never while it owns them.
ModuleLock WritersLock;

// The run's thread id; 0 while no run owns Settings.
volatile LONG OwnerThread;

// A writer's request to the run's thread: None -> Asked (writer) -> Parked (run's thread, at a
// safe point) -> None (writer, when its work is done). A writer that gives up waiting takes
// Asked back to None itself; the exchanges decide which side won.
enum RequestState : LONG { None = 0, Asked = 1, Parked = 2 };
volatile LONG Request;

// Where the run's thread is: Busy (it may read Settings at any moment), InLookup (inside a
// lookup that reads only a copy of them, so a writer may go ahead at once), WriterIn (a writer
// changes Settings while that lookup runs; the lookup's end waits for it). Busy -> InLookup and
// back are the run's; InLookup -> WriterIn -> InLookup a writer's.
enum RunPlace : LONG { Busy = 0, InLookup = 1, WriterIn = 2 };
volatile LONG Place;
// Raised by a writer that changed Settings during the current lookup.
volatile LONG ChangedInLookup;

// How a writer got in: at a safe point, beside a lookup, or without the run's thread (it has
// no claim any more, or it came to no safe point in time).
enum Entry { AtSafePoint, BesideLookup, Unserved };

const DWORD PollMs = 1;

LONG Read(volatile LONG* word) {
    return InterlockedCompareExchange(word, 0, 0);
}

// Waits `ms` at most, answering the messages other threads send to this one meanwhile: the
// thread on the other side may be waiting in such a message (a host query, a page's control).
void PauseAnsweringSentMessages(DWORD ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_SENDMESSAGE);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void AskForSafePoint() {
    if (DisplayState.LyricWindow != nullptr) {
        PostMessageA(DisplayState.LyricWindow, SettingsSafePointMessage, 0, 0);
    }
}

// Waits until the run's thread waits at a safe point or is inside a lookup, or no run owns
// Settings any more. A run still starting has no window to post to yet: the request is posted
// as soon as one exists, so a run that starts paused (no ticks) still comes to it.
Entry WaitForSafePoint() {
    DWORD start = GetTickCount();
    bool posted = DisplayState.LyricWindow != nullptr;
    AskForSafePoint();
    while (Read(&Request) != Parked) {
        if (InterlockedCompareExchange(&Place, WriterIn, InLookup) == InLookup) {
            // The run is inside its lookup and parks nowhere before the lookup's end, which now
            // waits for this writer: the request is withdrawn.
            InterlockedCompareExchange(&Request, None, Asked);
            return BesideLookup;
        }
        if (Read(&OwnerThread) == 0 || GetTickCount() - start >= WriterWaitMs) {
            // Withdrawn unless the run's thread parked in this very moment.
            bool parked = InterlockedCompareExchange(&Request, None, Asked) != Asked;
            return parked ? AtSafePoint : Unserved;
        }
        if (!posted && DisplayState.LyricWindow != nullptr) {
            posted = true;
            AskForSafePoint();
        }
        PauseAnsweringSentMessages(PollMs);
    }
    return AtSafePoint;
}

} // namespace

void ClaimSettings() {
    EnterCriticalSection(&WritersLock.Section);
    InterlockedExchange(&OwnerThread, static_cast<LONG>(GetCurrentThreadId()));
    LeaveCriticalSection(&WritersLock.Section);
}

void ReleaseSettingsClaim() {
    // Not under the writers' lock: a writer may hold it while it waits for this thread. It
    // sees the claim gone and carries on.
    InterlockedCompareExchange(&OwnerThread, 0, static_cast<LONG>(GetCurrentThreadId()));
}

void ChangeSettings(SettingsWork work, void* argument) {
    LONG self = static_cast<LONG>(GetCurrentThreadId());
    LONG owner = Read(&OwnerThread);
    if (owner == self) {
        work(argument, true); // the run's own thread: it is not inside a lookup or a frame
        return;
    }
    EnterCriticalSection(&WritersLock.Section);
    owner = Read(&OwnerThread);
    if (owner == 0) {
        work(argument, false);
        LeaveCriticalSection(&WritersLock.Section);
        return;
    }
    InterlockedExchange(&Request, Asked);
    Entry entry = WaitForSafePoint();
    work(argument, entry == BesideLookup || Read(&OwnerThread) != 0);
    if (entry == AtSafePoint) {
        InterlockedExchange(&Request, None);
    } else if (entry == BesideLookup) {
        InterlockedExchange(&ChangedInLookup, 1); // before the lookup's end can see it done
        InterlockedExchange(&Place, InLookup);
    }
    LeaveCriticalSection(&WritersLock.Section);
}

void BeginLookupWithoutSettings() {
    InterlockedExchange(&ChangedInLookup, 0);
    InterlockedExchange(&Place, InLookup);
}

bool EndLookupWithoutSettings() {
    for (;;) {
        LONG was = InterlockedCompareExchange(&Place, Busy, InLookup);
        if (was != WriterIn) {
            break; // InLookup: now Busy; Busy: no lookup was begun
        }
        PauseAnsweringSentMessages(PollMs); // a writer's work may send to this thread
    }
    return InterlockedExchange(&ChangedInLookup, 0) != 0;
}

void ServeSettingsChanges() {
    if (Read(&OwnerThread) != static_cast<LONG>(GetCurrentThreadId())) {
        return;
    }
    if (InterlockedCompareExchange(&Request, Parked, Asked) != Asked) {
        return;
    }
    while (Read(&Request) == Parked) {
        PauseAnsweringSentMessages(PollMs);
    }
}
