// The plug-in's 17 languages as the companion program names them and the code pages they draw.
#pragma once

// Row of CharsetTable for a name the user typed: the row's name or a prefix of it that only one
// row has (case ignored), or the row's number. -1 when none or several rows match.
int FindCharsetRow(const char* name);
// The code page in which text drawn with a font of the row's character set must be written.
int CodePageOfRow(int row);
