// A critical section that lives exactly as long as the module is loaded: made by the static
// constructors before any entry point can run on any thread, deleted when the module unloads,
// so no lock is left behind by a player that loads and unloads the module many times.
#pragma once
#include <windows.h>

struct ModuleLock {
    CRITICAL_SECTION Section;
    ModuleLock() { InitializeCriticalSection(&Section); }
    ~ModuleLock() { DeleteCriticalSection(&Section); }
};
