#include "lyrictool/charsets.h"
#include "settings/settings.h"
#include <cstring>
#include <string>

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `text` is a prefix of `name`, case ignored; `exact` says whether it is all of it.
bool IsPrefixOf(const char* text, const char* name, bool* exact) {
    int i = 0;
    for (; text[i] != '\0'; ++i) {
        if (name[i] == '\0' || Lower(text[i]) != Lower(name[i])) {
            return false;
        }
    }
    *exact = name[i] == '\0';
    return true;
}

// Code pages of the character sets, row by row. GDI draws a font of one of these character sets
// from bytes of this code page; "User Defined..." (the OEM character set) draws the OEM code
// page, which only the running system knows (0 here, resolved by the caller's system).
const int RowCodePages[CharsetCount] = {
    1252,  // Western
    1250,  // Central European
    932,   // Shift_JIS
    936,   // GB2312
    950,   // Big5
    949,   // Hangeul
    1361,  // Johab
    1255,  // Hebrew
    1256,  // Arabic
    1253,  // Greek
    1254,  // Turkish
    1258,  // Vietnamese
    874,   // Thai
    1251,  // Russian
    10000, // Mac
    1257,  // Baltic
    0,     // OEM
};

// The usual names of each row's charset, as lyric sites, editors and other programs call them.
// "Chinese" alone is taken as Simplified Chinese, the charset most Chinese lyric files use.
const char* const RowAliases[CharsetCount] = {
    "Western, Latin-1, ISO-8859-1, ANSI",                   // Western
    "Central European, Latin-2, ISO-8859-2",                // Central European
    "Japanese, Shift_JIS, SJIS, Windows-31J",               // Shift_JIS
    "Chinese, Simplified Chinese, GB2312, GBK, EUC-CN",     // GB2312
    "Traditional Chinese, Big5, Big-5",                     // Big5
    "Korean, Hangul, Hangeul, EUC-KR, KS_C_5601-1987, UHC", // Hangeul
    "Johab",                                                // Johab
    "Hebrew",                                               // Hebrew
    "Arabic",                                               // Arabic
    "Greek",                                                // Greek
    "Turkish",                                              // Turkish
    "Vietnamese",                                           // Vietnamese
    "Thai, TIS-620",                                        // Thai
    "Russian, Cyrillic",                                    // Russian
    "Mac, Macintosh, MacRoman",                             // Mac
    "Baltic",                                               // Baltic
    "User Defined, OEM",                                    // OEM
};

// Lower case without spaces, '-' and '_': "Shift_JIS", "shift-jis" and "SHIFT JIS" meet.
std::string Folded(const char* text, size_t length) {
    std::string folded;
    for (size_t i = 0; i < length; ++i) {
        char c = Lower(text[i]);
        if (c != ' ' && c != '-' && c != '_') {
            folded += c;
        }
    }
    return folded;
}

bool IsAliasOf(const std::string& folded, int row) {
    const char* list = RowAliases[row];
    while (*list) {
        const char* end = list;
        while (*end && *end != ',') {
            ++end;
        }
        if (Folded(list, static_cast<size_t>(end - list)) == folded) {
            return true;
        }
        list = *end ? end + 1 : end;
    }
    return false;
}

// The number of a row ("13") or of a code page ("1251", "cp1251", "windows-1251"); -1 when the
// text is not one of these forms.
int NumberIn(const std::string& folded) {
    size_t at = 0;
    for (const char* prefix : {"windows", "cp", "ms"}) {
        size_t n = std::string(prefix).size();
        if (folded.compare(0, n, prefix) == 0) {
            at = n;
            break;
        }
    }
    if (at == folded.size() || folded.size() - at > 5) {
        return -1;
    }
    int number = 0;
    for (size_t i = at; i < folded.size(); ++i) {
        if (folded[i] < '0' || folded[i] > '9') {
            return -1;
        }
        number = number * 10 + (folded[i] - '0');
    }
    // A bare number below the table's size is a row; every code page number is larger.
    return at == 0 && number < CharsetCount ? number : CharsetCount + number;
}
} // namespace

int FindCharsetRow(const char* name) {
    if (!name || name[0] == '\0') {
        return -1;
    }
    std::string folded = Folded(name, std::strlen(name));
    int number = NumberIn(folded);
    if (number >= 0) {
        if (number < CharsetCount) {
            return number;
        }
        for (int row = 0; row < CharsetCount; ++row) {
            if (RowCodePages[row] != 0 && RowCodePages[row] == number - CharsetCount) {
                return row;
            }
        }
        return -1;
    }
    for (int row = 0; row < CharsetCount; ++row) {
        if (IsAliasOf(folded, row)) {
            return row;
        }
    }
    int found = -1;
    for (int row = 0; row < CharsetCount; ++row) {
        bool exact = false;
        if (IsPrefixOf(name, CharsetTable[row].Name, &exact)) {
            if (exact) {
                return row;
            }
            if (found >= 0) {
                return -1; // a prefix of two names names neither
            }
            found = row;
        }
    }
    return found;
}

const char* CharsetAliases(int row) {
    return RowAliases[CharsetRowIndex(row)];
}

int CodePageOfRow(int row) {
    return RowCodePages[CharsetRowIndex(row)];
}
