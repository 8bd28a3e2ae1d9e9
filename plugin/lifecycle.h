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

// How many 200 ms steps quit waits at most while its thread is inside a message sent from
// another thread, so that a quit can never hang the player.
const int QuitWaitSteps = 15;
