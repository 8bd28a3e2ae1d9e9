// The user's settings: one record whose fields carry the names of their plugin.ini keys.
#pragma once
#include <windows.h>

struct SettingsRecord {
    // Window group (keys 1 to 8): written only by the full save.
    int Screen_x;
    int Screen_y;
    int Screen_w;
    int Screen_h;
    int AlwaysOnTop;
    int Border;
    int Transparent;
    int ScrollMode; // 0 vertical, 1 horizontal
    // General group (keys 9 to 28).
    int Language; // row of CharsetTable
    char FontName[256];
    int FontSize;
    int Bold;
    int Italic;
    int Alignment; // row of TextAlignTable
    int LineSpace;
    COLORREF Background;
    COLORREF Active;
    COLORREF Inactive;
    int WithinMP3;
    int SameDir;
    char LyricDir[260];
    int MP3LastPath;
    int HideNoLyric;
    int AutoMinimize;
    int AutoFitToText;
    int CenterH;
    int CenterV;
    int CustomPathEnabled; // stored as the last key of the general group
};

extern SettingsRecord Settings;
// The initial value of every field: what Settings holds when the module is loaded.
extern const SettingsRecord DefaultSettings;

struct CharsetRow {
    const char* Name; // the text the language list shows
    int CharSet;      // character-set code handed to CreateFontA
};

const int CharsetCount = 17;
extern const CharsetRow CharsetTable[CharsetCount];

const int TextAlignCount = 3;
extern const UINT TextAlignTable[TextAlignCount];

// Language as a safe row index: a value from a hand-edited file outside 0..16 reads as row 0.
int CharsetRowIndex(int language);
// The character set of the row that Language selects, with Language kept in range.
int CharsetOfLanguage(int language);
