// Pieces of the module's life that callers besides the entry points rely on.
#pragma once
#include <windows.h>

// How initialise makes LyricFont: CreateFontA from FontSize, Bold and Italic with the given
// character set and face. A null answer means no font resulted, and initialise falls back to
// "Arial" with Language 0. It is a variable so that the fallback can be driven where the
// platform's font mapper always finds some face (Wine maps every name to an installed one).
typedef HFONT (*LyricFontMaker)(int charSet, const char* face);
extern LyricFontMaker MakeLyricFont;
HFONT CreateLyricFont(int charSet, const char* face);

// The song length the host reports, in milliseconds; a length no 32-bit millisecond count
// holds is held at the largest one instead of wrapping negative.
int SongLengthInMs(HWND host);

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;

// Whether `title` is `previous` moved on by a scrolling taskbar title (the player rewrites its
// title every 200 ms, a character further on, its pieces joined by " *** "), or with a state
// suffix such as " [Paused]" added or dropped: the same song, so the tick looks nothing up.
// True when, after dropping at most MaxTitleScrollShift leading characters of `previous`, the
// two texts agree wherever both have characters, over at least half of the shorter one.
const int MaxTitleScrollShift = 5;
bool IsScrolledTitle(const char* previous, const char* title);
