// Pieces of the module's life that callers besides the entry points rely on.
#pragma once
#include <windows.h>

// The song length the host reports, in milliseconds; a length no 32-bit millisecond count
// holds is held at the largest one instead of wrapping negative.
int SongLengthInMs(HWND host);

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;
