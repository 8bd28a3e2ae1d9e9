#include "settings/settings.h"

// Every setting's initial value, and the only place each is written: the load's replacement of
// a zero size and its defaults for a missing text key, the fit's replacement of a zero size and
// the lyric font's fallback face all take theirs from here.
constexpr SettingsRecord DefaultSettings = {
    50,         // Screen_x
    50,         // Screen_y
    380,        // Screen_w
    200,        // Screen_h
    0,          // AlwaysOnTop
    1,          // Border
    0,          // Transparent
    0,          // ScrollMode
    0,          // Language
    "Arial",    // FontName
    14,         // FontSize
    1,          // Bold
    0,          // Italic
    0,          // Alignment
    1,          // LineSpace
    0x00000000, // Background: black
    0x00FFFF00, // Active: cyan
    0x00808080, // Inactive: grey
    1,          // WithinMP3
    1,          // SameDir
    "C:\\",     // LyricDir
    0,          // MP3LastPath
    0,          // HideNoLyric
    0,          // AutoMinimize
    1,          // AutoFitToText
    0,          // CenterH
    0,          // CenterV
    1,          // CustomPathEnabled
};

// Constant-initialised from the record above, so it holds the initial values before any code
// of the module runs.
SettingsRecord Settings = DefaultSettings;

// The names are the texts of the language list, exactly as users have always seen them.
const CharsetRow CharsetTable[CharsetCount] = {
    {"Western (default)", 0},
    {"Central European", 238},
    {"Japanesse (Shift_JIS)", 128},
    {"Simplified Chinesse (GB2312)", 134},
    {"Traditional Chinesse (Big5)", 136},
    {"Hangeul", 129},
    {"Johab", 130},
    {"Hebrew", 177},
    {"Arabic", 178},
    {"Greek", 161},
    {"Turkish", 162},
    {"Vietnamesse", 163},
    {"Thai", 222},
    {"Russian", 204},
    {"Mac", 77},
    {"Baltic", 186},
    {"User Defined...", 255},
};

const UINT TextAlignTable[TextAlignCount] = {0 /* TA_LEFT */, 6 /* TA_CENTER */, 2 /* TA_RIGHT */};

int CharsetRowIndex(int language) {
    return (language >= 0 && language < CharsetCount) ? language : 0;
}

int CharsetOfLanguage(int language) {
    return CharsetTable[CharsetRowIndex(language)].CharSet;
}
