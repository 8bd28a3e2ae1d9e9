// The plug-in's 17 languages as the companion program names them and the code pages they draw.
#pragma once

// Row of CharsetTable for a name the user typed, case ignored: the preferences' own name or a
// prefix of it that only one row has, one of the row's usual names (CharsetAliases), the row's
// number (0-16), or the number of the row's code page, bare or as "cp1251", "windows-1251".
// Spaces, '-' and '_' are ignored in the usual names. -1 when none or several rows match.
int FindCharsetRow(const char* name);
// The code page in which text drawn with a font of the row's character set must be written.
int CodePageOfRow(int row);
// The row's usual names as --charset takes them, separated by ", " (for the help text).
const char* CharsetAliases(int row);
