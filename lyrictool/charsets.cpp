#include "lyrictool/charsets.h"
#include "settings/settings.h"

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
} // namespace

int FindCharsetRow(const char* name) {
    if (!name || name[0] == '\0') {
        return -1;
    }
    bool digits = true;
    int number = 0;
    for (int i = 0; name[i] != '\0'; ++i) {
        if (name[i] < '0' || name[i] > '9' || i > 2) {
            digits = false;
            break;
        }
        number = number * 10 + (name[i] - '0');
    }
    if (digits) {
        return number < CharsetCount ? number : -1;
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

int CodePageOfRow(int row) {
    return RowCodePages[CharsetRowIndex(row)];
}
