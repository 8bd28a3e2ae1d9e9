#include "lyrics/time_tags.h"
#include "tests/support/timeline_check.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct Line {
    int Time;
    std::string Text;
    bool operator==(const Line& other) const { return Time == other.Time && Text == other.Text; }
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << line.Time << " '" << line.Text << "'";
}

// Puts the text into a fresh block of exactly the size the parser may look at (six bytes from
// `length`), so the native build traps any read past it, and parses it.
int Parse(const std::string& text) {
    ReleaseLyricText();
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, text.size() + 6));
    memcpy(LyricTimeline.Text, text.data(), text.size());
    return ParseTimeTags(static_cast<int>(text.size()));
}

std::vector<Line> Entries() {
    std::vector<Line> lines;
    for (int i = 0; i < LyricTimeline.Count; ++i) {
        const LyricEntry& e = LyricTimeline.Entries[i];
        lines.push_back(
            {e.StartTime, std::string(LyricTimeline.Text + e.TextOffset, e.TextLength)});
    }
    return lines;
}

// Every line ended by CR LF, the last one too.
std::string CrLf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string Tag(int seconds) {
    char tag[16];
    snprintf(tag, sizeof tag, "[%02d:%02d]", seconds / 60, seconds % 60);
    return tag;
}

const Line Gap = {0, ""};

struct ParseCase {
    const char* Name;
    std::string Text;
    int Result;
    std::vector<Line> Lines;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.Name;
}

// 330 timed lines, no blank lines: the 321st tag takes Count past the limit and stops the scan
// before its text is attached.
ParseCase TimedLinesPastTheLimit() {
    ParseCase c = {"TimedLinesPastTheLimitStopAt321", "", Loaded, {}};
    for (int i = 1; i <= 330; ++i) {
        std::string text = "Line " + std::to_string(i);
        c.Text += Tag(i) + text + "\r\n";
        if (i <= 320) {
            c.Lines.push_back({i * 1000, text});
        }
    }
    c.Lines.push_back({321000, ""});
    return c;
}

// Timed lines each followed by a blank line: 160 of them and their gaps fill 320 entries, and
// the 161st tag is the last entry taken.
ParseCase GapEntriesCountTowardsTheLimit() {
    ParseCase c = {"GapEntriesCountTowardsTheLimit", "", Loaded, {}};
    for (int i = 1; i <= 170; ++i) {
        c.Text += Tag(i) + "L\r\n\r\n";
        if (i <= 160) {
            c.Lines.push_back({i * 1000, "L"});
            c.Lines.push_back(Gap);
        }
    }
    c.Lines.push_back({161000, ""});
    return c;
}

class ParseExamples : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseExamples, GiveTheseEntriesInDisplayOrder) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(Parse(c.Text), c.Result);
    EXPECT_EQ(Entries(), c.Lines);
    if (c.Result == Loaded) {
        const char* fault = TimelineFault(static_cast<int>(c.Text.size()));
        EXPECT_EQ(fault, nullptr) << fault;
    }
}

const ParseCase ParseCases[] = {
    {"BlankLinesAndTwoTagsOnALine",
     CrLf({"[00:10]Hello", "[00:15]World", "", "[00:20][00:40]Chorus", "", "[00:25]Last"}),
     Loaded,
     {{10000, "Hello"},
      {15000, "World"},
      Gap,
      {20000, "Chorus"},
      Gap,
      {25000, "Last"},
      Gap,
      {40000, "Chorus"}}},
    {"TagsInsideTextAndSkippedBytes",
     "[00:10]Hello [00:20]World\r\n[00:30][Chorus] Hi\r\n[00:40]  *#Lead\r\n[00:50]",
     Loaded,
     {{10000, "Hello [00:20]World"}, {30000, "Chorus] Hi"}, {40000, "Lead"}, {50000, ""}}},
    {"BytesBeforeTheTagAreDropped", "Hello [00:10]World\r\n", NoTimeTags, {{10000, "World"}}},
    {"ZeroTagMakesNoEntry", CrLf({"[00:00]Intro", "[00:05]One"}), NoTimeTags, {{5000, "One"}}},
    {"HundredthsAreNotTags", CrLf({"[00:10.25]A", "[00:20.50]B"}), NoTimeTags, {}},
    {"LineFeedAloneDoesNotEndALine",
     "[00:10]A\n[00:20]B\n",
     NoTimeTags,
     {{10000, "A\n[00:20]B\n"}}},
    {"SpacesLineIsBlank",
     CrLf({"[00:10]A", "   ", "[00:20]B"}),
     Loaded,
     {{10000, "A"}, Gap, {20000, "B"}}},
    {"StarLineIsNotBlank",
     CrLf({"[00:10]A", "*", "[00:20]B"}),
     Loaded,
     {{10000, "A"}, {20000, "B"}}},
    {"HashLineIsNotBlank",
     CrLf({"[00:10]A", " # ", "[00:20]B"}),
     Loaded,
     {{10000, "A"}, {20000, "B"}}},
    {"FurtherBlankLinesMakeNoMoreGaps",
     CrLf({"[00:10]Hi", "", "", "   ", "[00:12]Y", ""}),
     Loaded,
     {{10000, "Hi"}, Gap, {12000, "Y"}}},
    {"TagOnlyLineMakesNoGap",
     CrLf({"[00:10]", "", "[00:20]B"}),
     Loaded,
     {{10000, ""}, {20000, "B"}}},
    {"EqualTimesEachWithAGap",
     CrLf({"[00:10]A", "", "[00:10]B", "", "[00:20]C"}),
     Loaded,
     {{10000, "A"}, {10000, "B"}, Gap, Gap, {20000, "C"}}},
    {"EndOfTextIsABlankLine",
     CrLf({"[00:30]C", "[00:10]A", "[00:20]B"}),
     Loaded,
     {{10000, "A"}, {20000, "B"}, Gap, {30000, "C"}}},
    {"UntimedLineCancelsTheEndGap",
     CrLf({"[00:30]C", "[00:10]A", "[00:20]B", "plain"}),
     Loaded,
     {{10000, "A"}, {20000, "B"}, {30000, "C"}}},
    {"SecondsAboveFiftyNineCount",
     CrLf({"[01:75]X", "[00:01]Y"}),
     Loaded,
     {{1000, "Y"}, Gap, {135000, "X"}}},
    {"EqualTimesTakeTheSortsOrder",
     CrLf({"[00:20]X", "[00:10]A", "[00:10]B"}),
     Loaded,
     {{10000, "B"}, {10000, "A"}, Gap, {20000, "X"}}},
    {"OneTimedLineWithBlankLoads", CrLf({"[00:10]A", ""}), Loaded, {{10000, "A"}}},
    {"OneTimedLineAloneHasTooFew", CrLf({"[00:10]A"}), NoTimeTags, {{10000, "A"}}},
    {"EmptyText", "", NoTimeTags, {}},
    {"OnlyOpeningBrackets", "[[[[[[[[", NoTimeTags, {}},
    {"ZeroByteEndsALineText",
     std::string("[00:01]A\0B\r\n[00:02]C\r\n", 22),
     Loaded,
     {{1000, "A"}, {2000, "C"}}},
    {"CrOnlyLineEnds", "[00:01]A\r\r[00:02]B\r", Loaded, {{1000, "A"}, Gap, {2000, "B"}}},
    TimedLinesPastTheLimit(),
    GapEntriesCountTowardsTheLimit(),
};

INSTANTIATE_TEST_SUITE_P(Parser, ParseExamples, testing::ValuesIn(ParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(Parser, TagsAheadOfOneLineShareItsText) {
    ASSERT_EQ(Parse(CrLf({"[00:20][00:40]Chorus", "[00:30]Other"})), Loaded);
    // 20000 Chorus, 30000 Other, the end's gap, 40000 Chorus.
    ASSERT_EQ(LyricTimeline.Count, 4);
    EXPECT_EQ(LyricTimeline.Entries[3].StartTime, 40000);
    EXPECT_EQ(LyricTimeline.Entries[0].TextOffset, LyricTimeline.Entries[3].TextOffset);
    EXPECT_EQ(LyricTimeline.Entries[0].TextLength, LyricTimeline.Entries[3].TextLength);
}

TEST(Parser, TagAtTheEndPointsAtTheTextsEnd) {
    std::string text = "[00:10]A\r\n[00:50]";
    ASSERT_EQ(Parse(text), Loaded);
    ASSERT_EQ(LyricTimeline.Count, 2);
    EXPECT_EQ(LyricTimeline.Entries[1].TextOffset, static_cast<int>(text.size()));
    EXPECT_EQ(LyricTimeline.Entries[1].TextLength, 0);
}

TEST(Parser, NoTextBlockLeavesTheTimelineAlone) {
    ReleaseLyricText();
    LyricTimeline.Count = 5;
    EXPECT_EQ(ParseTimeTags(0), Unreadable);
    EXPECT_EQ(LyricTimeline.Count, 5);
}

TEST(Parser, XOffsetTravelsWithItsEntry) {
    // The parser never writes XOffset; the sort moves all four fields together.
    for (LyricEntry& e : LyricTimeline.Entries) {
        e.XOffset = 7;
    }
    ASSERT_EQ(Parse(CrLf({"[00:30]C", "[00:10]A", "plain"})), Loaded);
    EXPECT_EQ(LyricTimeline.Entries[0].XOffset, 7);
    EXPECT_EQ(LyricTimeline.Entries[1].XOffset, 7);
}

// A line keeps the entries of its first 63 tags: the pending list needs its last slot for
// the 0 that closes it.
TEST(ParserLimits, ALineKeepsAtMost63Tags) {
    for (int tags : {62, 63, 64, 100}) {
        std::string text;
        for (int i = 1; i <= tags; ++i) {
            text += Tag(i);
        }
        text += "Many\r\n" + Tag(200) + "Next\r\n\r\n";
        ASSERT_EQ(Parse(text), Loaded) << tags;
        int kept = tags < 63 ? tags : 63;
        std::vector<Line> expected;
        for (int i = 1; i <= kept; ++i) {
            expected.push_back({i * 1000, "Many"});
        }
        expected.push_back({200000, "Next"});
        EXPECT_EQ(Entries(), expected) << tags;
    }
}

// Gap entries that arrive when the table is all but full are dropped: they never take the slot
// of the tag that stops the scan, nor the last slot (the ribbon's end).
TEST(ParserLimits, GapEntriesNeverRunPastTheTable) {
    std::string head;
    for (int i = 1; i <= 257; ++i) {
        head += Tag(i) + "L\r\n";
    }
    std::string many;
    for (int i = 300; i < 363; ++i) {
        many += Tag(i);
    }
    many += "Many\r\n";
    // At a blank line and at the end of the text: 63 gap entries each time, 2 of which fit.
    const struct {
        std::string tail;
        int count;
        Line last;
    } cases[] = {
        {std::string("\r\n") + Tag(420) + "After\r\n", LyricEntryLimit, {420000, ""}},
        {std::string(), LyricEntryLimit - 1, {362000, "Many"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        std::string text = head + many + c.tail;
        ASSERT_EQ(Parse(text), Loaded);
        ASSERT_EQ(LyricTimeline.Count, c.count);
        const char* fault = TimelineFault(static_cast<int>(text.size()));
        EXPECT_EQ(fault, nullptr) << fault;
        std::vector<Line> lines = Entries();
        EXPECT_EQ(lines[257], (Line{300000, "Many"}));
        EXPECT_EQ(lines[258], Gap);
        EXPECT_EQ(lines[259], (Line{301000, "Many"}));
        EXPECT_EQ(lines[260], Gap);
        EXPECT_EQ(lines[261], (Line{302000, "Many"}));
        EXPECT_EQ(lines.back(), c.last);
    }
}

// Timed lines, then a line of `tags` equal tags whose gap entries fill the table at the blank
// line behind it, then two more timed lines. The first of them stops the scan and must be kept,
// so that the timeline says it was cut short (the second never gets an entry).
TEST(ParserLimits, TheTagThatStopsTheScanAlwaysGetsItsSlot) {
    const struct {
        int lines;
        int tags;
        int count;
    } cases[] = {{317, 3, 321}, {200, 63, 264}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 1; i <= c.lines; ++i) {
            text += Tag(i) + "L\r\n";
        }
        for (int i = 0; i < c.tags; ++i) {
            text += "[99:99]";
        }
        text += "Z\r\n\r\n[00:01]Q\r\n[00:02]R\r\n";
        ASSERT_EQ(Parse(text), Loaded);
        EXPECT_EQ(LyricTimeline.Count, c.count);
        std::vector<Line> lines = Entries();
        // 'L' of the first line and the stopping tag, which gets no text.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].Time, 1000);
        EXPECT_EQ(lines[1].Time, 1000);
        EXPECT_EQ(lines[0].Text + lines[1].Text, "L");
        const char* fault = TimelineFault(static_cast<int>(text.size()));
        EXPECT_EQ(fault, nullptr) << fault;
    }
}

TEST(ParserHelpers, ByteClasses) {
    for (int b = 0; b < 256; ++b) {
        bool digit = b >= '0' && b <= '9';
        bool invisible = b == 0 || b == 10 || b == 13 || b == 32;
        EXPECT_EQ(IsDigit(static_cast<unsigned char>(b)), digit) << b;
        EXPECT_EQ(IsVisibleByte(static_cast<unsigned char>(b)), !invisible) << b;
    }
    EXPECT_EQ(DecimalValue("999999", 6), 999999);
    EXPECT_EQ(DecimalValue("00120", 5), 120);
    EXPECT_EQ(DecimalValue("7", 0), 0);
}

TEST(ParserHelpers, BlankBeforeLooksBackToTheLineStart) {
    std::string text = "A\r \n*\r  x";
    Parse(text);
    EXPECT_TRUE(IsBlankBefore(0));  // start of the text
    EXPECT_FALSE(IsBlankBefore(1)); // 'A'
    EXPECT_TRUE(IsBlankBefore(4));  // space and LF after a CR
    EXPECT_FALSE(IsBlankBefore(5)); // '*' counts as visible here
    EXPECT_TRUE(IsBlankBefore(8));
    EXPECT_FALSE(IsBlankBefore(9));
}
} // namespace
