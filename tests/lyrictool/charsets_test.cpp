#include "lyrictool/charsets.h"
#include <gtest/gtest.h>

TEST(CharsetNames, NamesPrefixesAndNumbersFindTheirRow) {
    struct Case {
        const char* typed;
        int row;
    } cases[] = {
        {"Western (default)", 0},
        {"western", 0},
        {"Japanesse (Shift_JIS)", 2},
        {"japan", 2},
        {"RUSSIAN", 13},
        {"User", 16},
        {"13", 13},
        {"0", 0},
        {"17", -1},
        {"T", -1},
        {"", -1},
        {"Klingon", -1},
        {"Mac", 14},
        {"Hebrewx", -1},
        // The usual names and aliases, in any case and spelling of separators.
        {"Japanese", 2},
        {"shift-jis", 2},
        {"SJIS", 2},
        {"Chinese", 3},
        {"GB2312", 3},
        {"gbk", 3},
        {"Big5", 4},
        {"Korean", 5},
        {"euc-kr", 5},
        {"Vietnamese", 11},
        {"cyrillic", 13},
        {"Latin-1", 0},
        {"oem", 16},
        // Code page numbers, bare or named.
        {"cp1251", 13},
        {"Windows-1251", 13},
        {"1251", 13},
        {"932", 2},
        {"CP936", 3},
        {"950", 4},
        {"949", 5},
        {"1361", 6},
        {"windows-874", 12},
        {"10000", 14},
        {"1257", 15},
        {"cp1252", 0},
        {"437", -1},   // the OEM row has no fixed code page
        {"65001", -1}, // UTF-8 is no charset the plug-in draws
        {"cp", -1},
        {"cp12345678", -1},
        {"Chin", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, FindCharsetRow(c.typed)) << c.typed;
    }
}

TEST(CharsetNames, EachRowHasTheCodePageGdiDrawsItsCharsetFrom) {
    EXPECT_EQ(1252, CodePageOfRow(0));
    EXPECT_EQ(932, CodePageOfRow(2));
    EXPECT_EQ(1251, CodePageOfRow(13));
    EXPECT_EQ(0, CodePageOfRow(16));    // the system's OEM code page
    EXPECT_EQ(1252, CodePageOfRow(99)); // out of range reads as row 0, as the plug-in does
}
