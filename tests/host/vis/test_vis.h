// What the tests' own small vis plug-in records of the calls it receives. The record lives in
// the test program, which exports TestVisRecordAddress, so it outlives every unload of the DLL.
#pragma once
#include <windows.h>

struct TestVisRecord {
    // Set by the test before the run.
    int InitialiseAnswer; // what InitialiseModule answers
    int QuitAfterTicks;   // RenderTick answers 1 from this tick on (0: never)
    int PostQuitAtTick;   // at this tick the plug-in posts WM_QUIT to its own thread (0: never)
    int QuitAsksVersion;  // QuitModule sends the version query to the host first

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

    int VersionAtQuit;  // what the host answered to the query sent from QuitModule
    DWORD UnloadThread; // the thread that unloaded the DLL (DLL_PROCESS_DETACH)
    int Unloads;
    int ConfigureSawLoaded; // the module file was loaded while configure ran
};

typedef TestVisRecord* (*TestVisRecordFunction)();
const char TestVisRecordExport[] = "TestVisRecordAddress";
