// The vis thread half of the stand-in host: the player's visualisation loop, driven step by step
// by the tests or left to run on the wall clock.
//
// The loop's passes are the player's: one queued message per pass, or with the queue empty a
// render pass (RenderTick while playing and once after a stop, nothing while paused) followed,
// in real time, by a sleep of the module's Delay that handles no messages. Driven step by step,
// each render pass needs a slot that HostTick grants; with none left the loop reports itself
// idle to the main thread and waits, handling only messages sent to it from other threads (a
// message sent while the player's loop sleeps is handled first thing in its next pass, so
// handling it at once changes no order). Posted work and paints wait for the next control.
//
// The main thread hands work over through words written before it raises Request and sets
// WakeEvent; the loop answers by copying the Request it saw into Answered once it has nothing
// left to do, and sets IdleEvent. The interlocked words order every access.
#include "host/host.h"
#include "host/host_internal.h"

namespace {
HANDLE Thread;
DWORD ThreadId;
HANDLE WakeEvent;
HANDLE IdleEvent;
HANDLE StartedEvent;

volatile LONG Kill;     // the host stops the visualisation
volatile LONG FreeRun;  // real time: no slots, the loop sleeps Delay between renders
volatile LONG Slots;    // render passes granted and not yet made
volatile LONG Request;  // raised by the main thread for each control
volatile LONG Answered; // the last Request the loop has finished
volatile LONG Renders;  // RenderTick calls of this thread
void (*volatile PendingFunction)(void*);
void* volatile PendingArgument;

HostPluginSource Source; // what the thread loads, copied before it starts
int StartAnswer;
PluginModule* RunModule;
PluginHeader* RunHeader;
HMODULE RunLibrary; // the thread's load; the thread or the stopping thread releases it

DWORD StopPumpMs = 2000;
DWORD StopWaitMs = INFINITE;
bool StopTimedOut;

// A bound on messages handled in a row when driven step by step, so a window that never
// validates itself cannot keep the loop painting forever in place of its render passes.
const int MaxMessagesInARow = 10000;

LONG Read(volatile LONG* word) {
    return InterlockedCompareExchange(word, 0, 0);
}

bool ThreadEnded() {
    return !Thread || WaitForSingleObject(Thread, 0) == WAIT_OBJECT_0;
}

void RunPending() {
    void (*function)(void*) = PendingFunction;
    if (function) {
        void* argument = PendingArgument;
        PendingFunction = nullptr;
        function(argument);
    }
}

bool TakeSlot() {
    for (;;) {
        LONG slots = Read(&Slots);
        if (slots <= 0) {
            return false;
        }
        if (InterlockedCompareExchange(&Slots, slots - 1, slots) == slots) {
            return true;
        }
    }
}

// With nothing left to do: report the request seen as done and wait for the next one,
// handling only messages sent from other threads meanwhile.
void WaitForWork(LONG seen) {
    InterlockedExchange(&Answered, seen);
    SetEvent(IdleEvent);
    for (;;) {
        // While a configure call runs, posted messages end the wait too: the loop's passes
        // handle them as the player's loop would while the user is in the dialog.
        bool configuring = Read(&ConfigureOpen) != 0;
        DWORD woken = MsgWaitForMultipleObjects(1, &WakeEvent, FALSE, INFINITE,
                                                configuring ? QS_ALLINPUT : QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1 || configuring) {
            return;
        }
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void RenderPass(PluginModule* module, int* owed, bool* ended) {
    if (PlaybackPaused) {
        if (Read(&FreeRun)) {
            Sleep(1);
        }
        return;
    }
    bool playing = PlaybackPlaying != 0;
    if (playing) {
        *owed = 1;
    }
    if (*owed) {
        InterlockedIncrement(&Renders);
        if (module->RenderTick && module->RenderTick(module) != 0) {
            *ended = true;
            return;
        }
    }
    if (!playing) {
        *owed = 0; // the one render after a stop has been made
    }
    if (Read(&FreeRun)) {
        Sleep(module->Delay > 0 ? static_cast<DWORD>(module->Delay) : 0);
    }
}

// The loop of one run; returns when the host stops it, WM_QUIT arrives or a render answers
// non-zero.
void RunLoop(PluginModule* module) {
    int owed = 0; // a render still owed: the song is playing, or has just stopped
    int inARow = 0;
    for (;;) {
        if (Read(&Kill)) {
            return;
        }
        LONG seen = Read(&Request);
        RunPending();
        MSG message;
        if (inARow < MaxMessagesInARow && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            ++inARow;
            continue;
        }
        inARow = 0;
        if (!Read(&FreeRun) && !TakeSlot()) {
            if (PendingFunction || Read(&Slots) > 0 || Read(&FreeRun) || Read(&Kill)) {
                continue; // work arrived since `seen` was read
            }
            WaitForWork(seen);
            continue;
        }
        bool ended = false;
        RenderPass(module, &owed, &ended);
        if (ended) {
            return;
        }
    }
}

DWORD WINAPI VisThreadMain(void*) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // gives the thread its message queue
    PluginModule* module = nullptr;
    if (!Source.File.empty()) {
        RunLibrary = LoadLibraryA(Source.File.c_str());
        if (RunLibrary) {
            typedef PluginHeader* (*GetHeader)();
            GetHeader getHeader = reinterpret_cast<GetHeader>(
                reinterpret_cast<void*>(GetProcAddress(RunLibrary, "winampVisGetHeader")));
            RunHeader = getHeader ? getHeader() : nullptr;
            module = HostTakeModule(RunHeader, RunLibrary);
        }
    } else if (Source.LinkedHeader) {
        RunHeader = Source.LinkedHeader();
        module = HostTakeModule(RunHeader, Source.LinkedInstance);
    }
    RunModule = module;
    if (!module) {
        StartAnswer = -1;
    } else {
        StartAnswer = module->InitialiseModule ? module->InitialiseModule(module) : 1;
    }
    if (StartAnswer != 0) {
        // A failed start gets no quit; the module is unloaded.
        if (RunLibrary) {
            FreeLibrary(RunLibrary);
            RunLibrary = nullptr;
        }
        SetEvent(StartedEvent);
        return 0;
    }
    SetEvent(StartedEvent);
    RunLoop(module);
    if (module->QuitModule) {
        module->QuitModule(module);
    }
    // A run the plug-in ended is unloaded here; a run the host stopped, by the stopping thread.
    if (!Read(&Kill) && RunLibrary) {
        FreeLibrary(RunLibrary);
        RunLibrary = nullptr;
    }
    return 0;
}

// Waits, pumping the main thread's messages, until the loop has finished request `request`
// or the thread has ended (a control run from inside the pumping may also have ended it).
void WaitServed(LONG request) {
    for (;;) {
        if (!Thread || Read(&Answered) >= request) {
            return;
        }
        HANDLE handles[2] = {IdleEvent, Thread};
        DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 + 1) {
            return;
        }
        if (woken == WAIT_OBJECT_0 + 2) {
            HostPumpFor(0);
        } else if (woken != WAIT_OBJECT_0) {
            return;
        }
    }
}

// Raises a request for the work already written and waits for it.
void Serve() {
    LONG request = InterlockedIncrement(&Request);
    SetEvent(WakeEvent);
    WaitServed(request);
}

void ResetWords() {
    InterlockedExchange(&Kill, 0);
    InterlockedExchange(&FreeRun, 0);
    InterlockedExchange(&Slots, 0);
    InterlockedExchange(&Request, 0);
    InterlockedExchange(&Answered, 0);
    PendingFunction = nullptr;
}
} // namespace

int HostStartVis() {
    HostPluginSource source = HostSelectedPlugin();
    if (source.File.empty() && !source.LinkedHeader) {
        return -1;
    }
    HostStopVis();
    if (!WakeEvent) {
        WakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        IdleEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        StartedEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ResetEvent(WakeEvent);
    ResetEvent(IdleEvent);
    ResetEvent(StartedEvent);
    ResetWords();
    InterlockedExchange(&Renders, 0);
    Source = source;
    RunModule = nullptr;
    RunHeader = nullptr;
    RunLibrary = nullptr;
    StartAnswer = -1;
    Thread = CreateThread(nullptr, 0, VisThreadMain, nullptr, 0, &ThreadId);
    if (!Thread) {
        ThreadId = 0;
        return -1;
    }
    HANDLE handles[2] = {StartedEvent, Thread};
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 2) {
            break;
        }
        HostPumpFor(0);
    }
    int answer = StartAnswer;
    if (RunModule) {
        HostVisLoaded(RunModule, RunHeader);
    }
    if (answer != 0) {
        HostWaitPumping(Thread, INFINITE);
        CloseHandle(Thread);
        Thread = nullptr;
        ThreadId = 0;
    }
    return answer;
}

int HostTick(int count) {
    if (!Thread) {
        return -1;
    }
    if (ThreadEnded()) {
        return 1;
    }
    InterlockedExchangeAdd(&Slots, count > 0 ? count : 0);
    Serve();
    return ThreadEnded() ? 1 : 0;
}

int HostRenderCount() {
    return static_cast<int>(Read(&Renders));
}

void HostRunOnVisThread(void (*function)(void*), void* argument) {
    if (ThreadEnded() || !function) {
        return;
    }
    PendingArgument = argument;
    PendingFunction = function;
    Serve();
}

void HostSyncVis() {
    if (!ThreadEnded()) {
        Serve();
    }
}

bool HostStopVis() {
    if (!Thread) {
        return true;
    }
    InterlockedExchange(&Kill, 1);
    SetEvent(WakeEvent);
    // The player pumps its messages while it waits, but only so long; then it waits on.
    bool ended = false;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= StopPumpMs) {
            break;
        }
        DWORD woken =
            MsgWaitForMultipleObjects(1, &Thread, FALSE, StopPumpMs - elapsed, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (woken != WAIT_OBJECT_0 + 1) {
            break;
        }
        HostPumpFor(0);
    }
    StopTimedOut = false;
    if (!ended && WaitForSingleObject(Thread, StopWaitMs) != WAIT_OBJECT_0) {
        // The player would wait here for ever; a test is told, and the thread is let go on.
        StopTimedOut = true;
        HostWaitPumping(Thread, INFINITE);
    }
    CloseHandle(Thread);
    Thread = nullptr;
    ThreadId = 0;
    if (RunLibrary) {
        FreeLibrary(RunLibrary); // the stopping thread unloads the module, as the player's
        RunLibrary = nullptr;
    }
    ResetWords();
    return !StopTimedOut;
}

void HostWakeVis() {
    if (WakeEvent && Thread) {
        SetEvent(WakeEvent);
    }
}

void HostSetStopLimits(DWORD pumpMs, DWORD waitMs) {
    StopPumpMs = pumpMs;
    StopWaitMs = waitMs;
}

bool HostLastStopTimedOut() {
    return StopTimedOut;
}

bool HostVisRunning() {
    return !ThreadEnded();
}
DWORD HostVisThreadId() {
    return ThreadId;
}

void HostResetVisThread() {
    HostStopVis();
    if (WakeEvent) {
        CloseHandle(WakeEvent);
        CloseHandle(IdleEvent);
        CloseHandle(StartedEvent);
        WakeEvent = nullptr;
        IdleEvent = nullptr;
        StartedEvent = nullptr;
    }
}

namespace {
// At a song's end the next one starts; after the last the player stops. False when the
// playlist has ended.
bool FollowPlaylist() {
    if (!HostPlaying() || HostPaused()) {
        return HostPlaying();
    }
    int length = HostCurrentLength();
    if (length <= 0 || HostPosition() < length * 1000) {
        return true; // a stream, or the song goes on
    }
    if (HostCurrent() + 1 < HostSongCount()) {
        HostSetCurrent(HostCurrent() + 1);
        return true;
    }
    HostStop();
    return false;
}
} // namespace

int HostPlayRealTime(int milliseconds, void (*everyTick)(void*), void* argument) {
    if (!HostVisRunning()) {
        return 0;
    }
    const DWORD callbackInterval = 100;
    const DWORD pumpStep = 20; // the main thread wakes at once for any message meanwhile
    int before = HostRenderCount();
    HostRunClock(true);
    bool goesOn = FollowPlaylist();
    if (goesOn) {
        InterlockedExchange(&FreeRun, 1);
        InterlockedIncrement(&Request);
        SetEvent(WakeEvent);
    }
    DWORD start = GetTickCount();
    DWORD lastCallback = start;
    while (goesOn && !ThreadEnded()) {
        DWORD now = GetTickCount();
        if (milliseconds >= 0 && now - start >= static_cast<DWORD>(milliseconds)) {
            break;
        }
        if (!FollowPlaylist() && milliseconds < 0) {
            break;
        }
        if (everyTick && now - lastCallback >= callbackInterval) {
            lastCallback = now;
            everyTick(argument);
        }
        HostPumpFor(pumpStep);
    }
    InterlockedExchange(&FreeRun, 0);
    if (!ThreadEnded()) {
        Serve();
    }
    HostRunClock(false);
    return HostRenderCount() - before;
}
