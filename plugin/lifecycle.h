// Pieces of the module's life that callers besides the entry points rely on.
#pragma once
#include <windows.h>

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;
