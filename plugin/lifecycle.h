// Pieces of the module's life that callers besides the entry points rely on.
#pragma once
#include <windows.h>

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;

// Whether `title` is `previous` moved on by a scrolling taskbar title (the player rewrites its
// title every 200 ms, a character further on, its pieces joined by " *** "), or with a state
// suffix such as " [Paused]" added or dropped: the same song, so the tick looks nothing up.
// True when, after dropping at most MaxTitleScrollShift leading characters of `previous`, the
// two texts agree wherever both have characters, over at least half of the shorter one; with
// nothing dropped, the longer one must go on with the scroll's join or a " [" state mark.
const int MaxTitleScrollShift = 5;
bool IsScrolledTitle(const char* previous, const char* title);
