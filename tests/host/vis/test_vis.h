// What the tests' own small vis plug-in records of the calls it receives, read by the host's
// tests through the DLL's second export.
#pragma once
#include <windows.h>

struct TestVisRecord {
    // Set by the test before the run.
    int InitialiseAnswer; // what InitialiseModule answers
    int QuitAfterTicks;   // RenderTick answers 1 from this tick on (0: never)

    DWORD InitialiseThread;
    DWORD QuitThread;
    DWORD ConfigureThread;
    int Initialises;
    int Quits;
    int Configures;
    int Ticks;
    int TickPostsHandled; // one message is posted to the plug-in's window at every tick
    int PositionAtLastTick;
    int LengthAtLastTick;
    char TitleAtLastTick[260];

    // What the hook saw of the host window, and the posted work it handed to the window.
    int MinimizeSeen;
    int RestoreSeen;
    int CloseSeen;
    int HookWorkHandled;
};

typedef TestVisRecord* (*TestVisRecordFunction)();
