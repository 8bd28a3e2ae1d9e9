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
