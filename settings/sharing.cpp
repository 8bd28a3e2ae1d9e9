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

// True once the run's thread waits at a safe point, or no run owns Settings any more.
bool WaitForSafePoint() {
    DWORD start = GetTickCount();
    while (Read(&Request) != Parked) {
        if (Read(&OwnerThread) == 0 || GetTickCount() - start >= WriterWaitMs) {
            // Withdrawn unless the run's thread parked in this very moment.
            return InterlockedCompareExchange(&Request, None, Asked) != Asked;
        }
        PauseAnsweringSentMessages(PollMs);
    }
    return true;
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
    if (DisplayState.LyricWindow != nullptr) {
        PostMessageA(DisplayState.LyricWindow, SettingsSafePointMessage, 0, 0);
    }
    bool parked = WaitForSafePoint();
    work(argument, Read(&OwnerThread) != 0);
    if (parked) {
        InterlockedExchange(&Request, None);
    }
    LeaveCriticalSection(&WritersLock.Section);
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
