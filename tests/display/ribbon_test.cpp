/*
 * Checks the x offsets that MeasureRibbon writes into the timeline entries and the widest width it
 * returns. The fixture fixes the font and a line height of 20, so each expected offset can be
 * worked out from TextSize, and it puts the global records back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/scroll.h"
#include "gdi_canvas.h"
#include "lyric_records.h"

namespace {

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveRecords(&saved);
        font = MakeTestFont(16);
        DisplayState.LyricFont = font;
        LineHeight = 20;
    }
    void TearDown() override {
        DeleteObject(font);
        RestoreRecords(saved);
    }
    SavedRecords saved;
    HFONT font;
};

TEST_F(RibbonTest, EachEntryIsFollowedByItsWidthAndOneLinePitch) {
    const std::vector<std::string> lines = {"Hello there", "", "a much longer line of the song",
                                            "x",           "", "end"};
    UseLyricLines(lines);
    const int n = static_cast<int>(lines.size());
    const int sentinel = -777;
    // Marks one slot more than the ribbon may write: entry n takes the end, and n + 1 has to keep
    // the sentinel.
    for (int i = 0; i <= n + 1; ++i) {
        LyricTimeline.Entries[i].XOffset = sentinel;
    }
    int widest = MeasureRibbon();

    int x = 0;
    int expectedWidest = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(x, LyricTimeline.Entries[i].XOffset) << "entry " << i;
        int width = lines[i].empty() ? 0 : TextSize(font, lines[i].c_str()).cx;
        // An entry advances by the line height plus its width, or plus 50 if it has none: an empty
        // line takes 70.
        x += 20 + (width ? width : 50);
        expectedWidest = width > expectedWidest ? width : expectedWidest;
    }
    EXPECT_EQ(x, LyricTimeline.Entries[n].XOffset) << "the ribbon's end";
    EXPECT_EQ(sentinel, LyricTimeline.Entries[n + 1].XOffset);
    EXPECT_EQ(expectedWidest, widest);
    EXPECT_EQ(TextSize(font, "a much longer line of the song").cx, widest);
}

TEST_F(RibbonTest, EntriesThatMeasureNothingTakeFiftyPixels) {
    UseLyricLines({"", "", ""});
    EXPECT_EQ(0, MeasureRibbon());
    const int expected[] = {0, 70, 140, 210};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i], LyricTimeline.Entries[i].XOffset) << "entry " << i;
    }
}

TEST_F(RibbonTest, FullTableWritesTheEndIntoTheSpareSlot) {
    // With every entry in use the end goes to index MaxLyricEntries, one past the last line.
    std::vector<std::string> lines(MaxLyricEntries, "la");
    UseLyricLines(lines);
    int width = TextSize(font, "la").cx;
    EXPECT_EQ(width, MeasureRibbon());
    EXPECT_EQ(MaxLyricEntries * (20 + width), LyricTimeline.Entries[MaxLyricEntries].XOffset);
}

} // namespace
