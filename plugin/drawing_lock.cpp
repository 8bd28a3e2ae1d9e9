#include "plugin/state.h"

namespace {
// Made when the module is loaded, before any entry point can run on any thread.
struct DrawingLockHolder {
    CRITICAL_SECTION section;
    DrawingLockHolder() { InitializeCriticalSection(&section); }
};
DrawingLockHolder drawingLock;
} // namespace

void EnterDrawingLock() {
    EnterCriticalSection(&drawingLock.section);
}

void LeaveDrawingLock() {
    LeaveCriticalSection(&drawingLock.section);
}
