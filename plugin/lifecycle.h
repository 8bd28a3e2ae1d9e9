// Pieces of the module's life that callers besides the entry points rely on.
#pragma once
#include <windows.h>

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;

// Whether `title` shows the same song as `previous`: the player's scrolling taskbar title moved
// on by any number of its 200 ms steps (its caption's copies joined by " *** "), or a state mark
// such as " [Paused]" added or dropped. True when some caption that one text may stand for is
// one the other may stand for; a title that merely starts or ends like the other is a new song,
// and an empty text (a forgotten LastTitle) matches nothing.
bool IsScrolledTitle(const char* previous, const char* title);
