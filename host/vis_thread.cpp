// The vis thread half of the stand-in host. The main thread hands the vis thread one command at
// a time (initialise, ticks, a function to run, a sync, quit) and pumps its own messages until
// the command is done, since the plug-in sends its queries to the host window on the main
// thread while it works.
//
// Between commands the vis thread handles only messages sent to it from other threads (the
// hook refitting the lyric window from the host's thread must not wait for the next tick);
// posted messages and paints are handled after each tick and when a control asks for a sync,
// so a test decides when the plug-in's posted work runs.
#include "host/host.h"
#include "host/host_internal.h"

namespace {
enum class VisCommand { Tick, Run, Sync, Quit };

// The command slot: written by the main thread before CommandEvent is set, read by the vis
// thread after it wakes; the result is written before DoneEvent is set. The events order the
// accesses, so the words need no lock of their own.
VisCommand Command;
int TickCount;
void (*RunFunction)(void*);
void* RunArgument;
int Answer;

HANDLE Thread;
DWORD ThreadId;
HANDLE CommandEvent;
HANDLE DoneEvent;
bool Initialised; // InitialiseModule answered 0, so QuitModule is owed at the end
bool RunEnded;    // a tick answered 1; no further ticks are made

// A bound on the messages handled in one pump, so a window that never validates itself
// cannot keep the vis thread painting forever.
const int MaxMessagesPerPump = 10000;

void PumpVisQueue() {
    MSG message;
    for (int i = 0; i < MaxMessagesPerPump && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
         ++i) {
        if (message.message == WM_QUIT) {
            // The plug-in posts it when its window is destroyed; the run ends through the
            // next tick's answer, as with a real host, so it is only taken off the queue.
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void RunTicks(PluginModule* module) {
    Answer = 0;
    for (int i = 0; i < TickCount && !RunEnded; ++i) {
        Answer = module->RenderTick ? module->RenderTick(module) : 0;
        PumpVisQueue();
        if (Answer == 1) {
            RunEnded = true;
        }
    }
}

// Runs the current command; true when the thread is to end.
bool RunCommand(PluginModule* module) {
    switch (Command) {
    case VisCommand::Tick:
        RunTicks(module);
        return false;
    case VisCommand::Run:
        RunFunction(RunArgument);
        return false;
    case VisCommand::Sync:
        PumpVisQueue();
        return false;
    case VisCommand::Quit:
        if (module->QuitModule) {
            module->QuitModule(module);
        }
        PumpVisQueue();
        return true;
    }
    return true;
}

DWORD WINAPI VisThreadMain(void*) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // gives the thread its message queue
    PluginModule* module = HostModule();
    Answer = module->InitialiseModule ? module->InitialiseModule(module) : 1;
    PumpVisQueue();
    // A failed initialise ends the run at once; the plug-in is not asked to quit.
    Initialised = Answer == 0;
    SetEvent(DoneEvent);
    if (!Initialised) {
        return 0;
    }
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &CommandEvent, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + 1) {
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        bool end = woken != WAIT_OBJECT_0 || RunCommand(module);
        SetEvent(DoneEvent);
        if (end) {
            return 0;
        }
    }
}

// Hands a command to the vis thread and pumps the main thread's messages until it is done.
void Send(VisCommand command) {
    Command = command;
    SetEvent(CommandEvent);
    HostWaitPumping(DoneEvent, INFINITE);
}

void CloseThread() {
    HostWaitPumping(Thread, INFINITE);
    CloseHandle(Thread);
    Thread = nullptr;
    ThreadId = 0;
    Initialised = false;
}
} // namespace

int HostStartVis() {
    PluginModule* module = HostModule();
    if (!module) {
        return -1;
    }
    HostStopVis();
    if (!CommandEvent) {
        CommandEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        DoneEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    RunEnded = false;
    Thread = CreateThread(nullptr, 0, VisThreadMain, nullptr, 0, &ThreadId);
    if (!Thread) {
        ThreadId = 0;
        return -1;
    }
    HostWaitPumping(DoneEvent, INFINITE);
    int answer = Answer;
    if (!Initialised) {
        CloseThread();
    }
    return answer;
}

int HostTick(int count) {
    if (!Thread) {
        return -1;
    }
    if (RunEnded) {
        return 1;
    }
    TickCount = count;
    Send(VisCommand::Tick);
    return Answer;
}

void HostRunOnVisThread(void (*function)(void*), void* argument) {
    if (!Thread || !function) {
        return;
    }
    RunFunction = function;
    RunArgument = argument;
    Send(VisCommand::Run);
}

void HostSyncVis() {
    if (Thread) {
        Send(VisCommand::Sync);
    }
}

void HostStopVis() {
    if (!Thread) {
        return;
    }
    // Waits for the quit's done signal as for any command: left set, the auto-reset event would
    // let the next start's wait return before that run's initialise has answered.
    Send(VisCommand::Quit);
    CloseThread();
}

bool HostVisRunning() {
    return Thread != nullptr && !RunEnded;
}
DWORD HostVisThreadId() {
    return ThreadId;
}

void HostResetVisThread() {
    HostStopVis();
    RunEnded = false;
    if (CommandEvent) {
        CloseHandle(CommandEvent);
        CloseHandle(DoneEvent);
        CommandEvent = nullptr;
        DoneEvent = nullptr;
    }
}

int HostPlayRealTime(int milliseconds, void (*everyTick)(void*), void* argument) {
    PluginModule* module = HostModule();
    if (!module || !HostVisRunning()) {
        return 0;
    }
    const DWORD callbackInterval = 100;
    DWORD start = GetTickCount();
    DWORD songStart = start;
    int startPosition = HostPosition();
    DWORD lastCallback = start;
    DWORD nextTick = start;
    int ticks = 0;
    for (;;) {
        DWORD now = GetTickCount();
        if (milliseconds >= 0 && now - start >= static_cast<DWORD>(milliseconds)) {
            break;
        }
        int position = startPosition + static_cast<int>(now - songStart);
        if (position >= HostCurrentLength() * 1000) {
            if (HostCurrent() + 1 >= HostSongCount()) {
                break; // the playlist has ended
            }
            HostSetCurrent(HostCurrent() + 1);
            songStart = now;
            startPosition = 0;
            position = 0;
        }
        HostSetPosition(position);
        int answer = HostTick(1);
        ++ticks;
        if (answer != 0) {
            break;
        }
        if (everyTick && now - lastCallback >= callbackInterval) {
            lastCallback = now;
            everyTick(argument);
        }
        // A module asking for no delay still gets the usual 25 ms, so the loop cannot spin.
        nextTick += module->Delay > 0 ? static_cast<DWORD>(module->Delay) : 25;
        now = GetTickCount();
        if (static_cast<int>(nextTick - now) > 0) {
            HostPumpFor(nextTick - now);
        } else {
            nextTick = now; // fell behind: carry on from here rather than race to catch up
        }
    }
    return ticks;
}
