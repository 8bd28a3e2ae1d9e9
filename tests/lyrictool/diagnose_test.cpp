// The account check gives of a lyric as it stands: each thing that loses or changes lines, with
// the numbers of the lines it touches.
#include "lyrictool/convert.h"
#include "tests/lyrictool/findings.h"
#include "lyrics/locator.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Diagnosis, NamesEachLossWithItsLines) {
    std::string sixtyFour;
    for (int s = 1; s <= 64; ++s) {
        char tag[16];
        snprintf(tag, sizeof tag, "[%02d:%02d]", s / 60, s % 60);
        sixtyFour += tag;
    }
    struct Case {
        const char* name;
        std::string text;
        const char* finding;
    } cases[] = {
        {"hundredths", "[00:01]A\r\n[00:02.50]B\r\n[00:03.10]C\r\n",
         "lines 2, 3: time tags with hundredths"},
        {"one-digit minutes", "[0:01]A\r\n[00:02]B\r\n",
         "line 1: time tags with hundredths or one-digit"},
        {"LF-only ends", "[00:01]A\r\n[00:02]B\n[00:03]C\n",
         "2 lines end with LF alone (the first is line 2)"},
        {"zero tag drops the line", "[00:00]Intro\r\n[00:01]A\r\n",
         "line 1: [00:00] is the line's only time"},
        {"text before the tag", "[00:01]A\r\nHello [00:02]World\r\n",
         "line 2: text before the line's first time tag"},
        {"more than 63 tags", "[00:01]A\r\n" + sixtyFour + "B\r\n", "line 2: more than 63 tags"},
        {"headers", "[ar:Me]\r\n[00:01]A\r\n[ti:It]\r\n", "lines 1, 3: header tags"},
        {"word tags", "[00:01]A <00:01.50>B\r\n[00:02]C\r\n", "line 1: word tags"},
        {"UTF-8", "[00:01]Caf\xC3\xA9\r\n", "UTF-8 text"},
        {"UTF-16", std::string("\xFF\xFE[\0", 4), "UTF-16 text"},
        {"minutes above 99, once per line", "[100:00.00][101:00]A\r\n",
         "line 1: times past 99 minutes"},
        {"above the size limit", std::string(MaxLyricFileSize + 1, 'x'),
         "above the 1048576 the plug-in reads"},
        {"one-digit seconds", "[00:1]A\r\n[00:02]B\r\n[00:3.5]C\r\n",
         "lines 1, 3: time tags with hundredths or one-digit minutes or seconds"},
        // What the plug-in shows against what the text holds, for files already in its form.
        {"timed lines in forms the plug-in passes over",
         "[00:9.75]Title\r\n[00:12]A\r\n"
         "[00:14]B\r\n[0:16]C\r\n",
         "lines 1, 4: timed lines that the plug-in does not show"},
        {"a line at a second of another line", "[00:12]Orig\r\n[00:12]Trans\r\n[00:14]B\r\n",
         "lines 1, 2: lines at one second with another line"},
        {"a chorus time at the second of a line",
         "[00:05][00:12]Chorus\r\n[00:08]A\r\n"
         "[00:12]B\r\n",
         "lines 1, 3: lines at one second"},
        {"an empty timed line at the second of a line", "[00:05]A\r\n[00:05]\r\n[00:07]B\r\n",
         "line 1: lines at one second"},
    };
    for (const Case& c : cases) {
        std::string found = Findings(c.text);
        EXPECT_NE(std::string::npos, found.find(c.finding)) << c.name << ":\n" << found;
    }
}

TEST(Diagnosis, ALyricInThePluginsFormHasNothingToSay) {
    EXPECT_EQ("", Findings("[00:01]A\r\n\r\n[00:02][00:05]B *x*\r\n[00:03]\r\n"));
    // A line of marks the plug-in passes over is an empty line to it, and to check.
    EXPECT_EQ("", Findings("[00:01]A\r\n[00:02]** #\r\n[00:03]B\r\n"));
    // A [00:00] beside a real time loses nothing: the line keeps its other time.
    EXPECT_EQ("", Findings("[00:00][00:04]A\r\n[00:05]B\r\n"));
}

TEST(Diagnosis, LineNumbersShowTenAndCountTheRest) {
    std::vector<int> numbers;
    for (int i = 1; i <= 13; ++i) {
        numbers.push_back(i * 2);
    }
    EXPECT_EQ("lines 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 and 3 more", LineNumbers(numbers));
    EXPECT_EQ("line 7", LineNumbers({7}));
}
