// The account of one lyric file or song: whether the plug-in shows it, the message it shows
// when not, the timeline it builds and what in the text loses or changes lines. Shared by the
// check command and by files dropped on the program.
#pragma once
#include <string>
#include "lyrictool/plugin_view.h"

// The account of a lyric file (.txt, .lrc) or, for an .mp3, of the song's tag; `brief` leaves
// the timeline out, whose text is shown as the charset of `codePage` (see charsets.h) draws it.
// True when the plug-in shows it.
bool CheckOne(const std::string& path, bool brief, int codePage);
// A text in double quotes.
std::string Quoted(const std::string& text);
// Lyric bytes in the code page of the charset the plug-in draws with (0: the OEM code page), as
// UTF-8 for the console.
std::string LyricTextForConsole(const std::string& bytes, int codePage);
