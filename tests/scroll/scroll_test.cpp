/*
 * Checks the pixel offset and active line that the vertical and horizontal scroll updates compute
 * from a playback position in milliseconds. The inputs are global records: a test fills the
 * timeline with UseTimes, sets window size and line pitch with UseWindow, adds x offsets where
 * wanted, then calls an update and reads ScrollState. The fixture saves those globals before each
 * test and restores them afterwards. Expected values follow C++ integer division, so many of them
 * depend on where a quotient is truncated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

struct Step {
    int position;
    int offset;
    int line;
};

// Every test starts from a zero ScrollState and puts the shared records back afterwards.
class ScrollTest : public ::testing::Test {
protected:
    // The copies must be taken before anything is reset. Settings and LineHeight keep their
    // present values here, so a test has to call UseWindow before it relies on them.
    void SetUp() override {
        savedTimeline = LyricTimeline;
        savedSettings = Settings;
        savedState = ScrollState;
        savedLineHeight = LineHeight;
        ScrollState = ScrollStateRecord{};
        LyricTimeline.Text = nullptr;
    }
    // GoogleTest runs this even when an ASSERT has ended the test early, so changed globals don't
    // reach the next test.
    void TearDown() override {
        LyricTimeline = savedTimeline;
        Settings = savedSettings;
        ScrollState = savedState;
        LineHeight = savedLineHeight;
    }

    // Start times in table order; 0 makes a gap entry. XOffsets are set apart, when needed.
    static void UseTimes(const std::vector<int>& times) {
        // Each entry is replaced whole, which overwrites its XOffset too, so UseXOffsets has to
        // come after this call. The list must fit in Entries; slots past Count keep what they
        // held.
        LyricTimeline.Count = static_cast<int>(times.size());
        for (size_t i = 0; i < times.size(); ++i) {
            LyricTimeline.Entries[i] = LyricEntry{times[i], 0, times[i] ? 1 : 0, 0};
        }
    }
    // Leaves Count alone. Callers pass one value more than there are entries, and no expected
    // offset is built on that extra one.
    static void UseXOffsets(const std::vector<int>& xs) {
        for (size_t i = 0; i < xs.size(); ++i) {
            LyricTimeline.Entries[i].XOffset = xs[i];
        }
    }
    static void UseWindow(int width, int height, int lineHeight) {
        Settings.Screen_w = width;
        Settings.Screen_h = height;
        LineHeight = lineHeight;
    }

    LyricTimelineRecord savedTimeline;
    SettingsRecord savedSettings;
    ScrollStateRecord savedState;
    int savedLineHeight;
};

// The two gaps make the entry at 15000 span three line pitches, up to 21000.
const std::vector<int> VerticalTimes = {12000, 15000, 0, 0, 21000, 30000};

// After the last entry the rest of the song is spread over half the height plus one line: (40000 -
// 30000) / (100 + 20) = 83 ms per pixel. At 35000 that adds 5000 / 83 = 60 to 5 * 20 + 100, giving
// 260.
TEST_F(ScrollTest, VerticalOffsetsAndLinesFollowTheWorkedTable) {
    UseTimes(VerticalTimes);
    UseWindow(380, 200, 20);
    const Step steps[] = {
        {0, 0, 0},       {6000, 50, 0},   {12000, 100, 0}, {13500, 110, 1},
        {15000, 120, 1}, {15001, 120, 2}, {18000, 150, 2}, {21001, 180, 5},
        {30001, 200, 6}, {35000, 260, 6}, {35001, 260, 0}, {40000, 320, 0},
    };
    for (const Step& step : steps) {
        UpdateVerticalScroll(step.position, 40000);
        EXPECT_EQ(step.offset, ScrollState.ScrollOffset) << "position " << step.position;
        EXPECT_EQ(step.line, ScrollState.CurrentLine) << "position " << step.position;
    }
}

TEST_F(ScrollTest, VerticalDriftsOnePixelPer150MsWhenTheSongEndsAtTheLastEntry) {
    UseTimes(VerticalTimes);
    UseWindow(380, 200, 20);
    UpdateVerticalScroll(31500, 30000);
    EXPECT_EQ(210, ScrollState.ScrollOffset);
    EXPECT_EQ(6, ScrollState.CurrentLine);
    UpdateVerticalScroll(31500, 20000); // a length below the last entry's time drifts too
    EXPECT_EQ(210, ScrollState.ScrollOffset);
}

TEST_F(ScrollTest, HorizontalOffsetsAndLinesFollowTheWorkedTable) {
    UseTimes({12000, 0, 18000});
    UseXOffsets({0, 60, 130, 195});
    UseWindow(380, 200, 20);
    // The lead-in runs at 12000 / 190 = 63 ms per pixel, so 6000 gives 95. Between entries the
    // divisor is the quotient plus 1: 6000 / 130 + 1 = 47, so 15000 gives 190 + 3000 / 47 = 253.
    // After the last entry the pace is a fixed 50 ms per pixel: 320 + 5000 / 50 = 420.
    const Step steps[] = {
        {6000, 95, 0},   {12000, 190, 0}, {15000, 253, 1}, {18000, 317, 1},
        {18001, 320, 3}, {23000, 420, 3}, {23001, 420, 0},
    };
    for (const Step& step : steps) {
        UpdateHorizontalScroll(step.position);
        EXPECT_EQ(step.offset, ScrollState.ScrollOffset) << "position " << step.position;
        EXPECT_EQ(step.line, ScrollState.CurrentLine) << "position " << step.position;
    }
}

TEST_F(ScrollTest, NegativePositionScrollsNowhereAndActivatesNothing) {
    UseTimes(VerticalTimes);
    UseXOffsets({0, 60, 130, 195, 260, 330, 400});
    UseWindow(380, 200, 20);
    // Division truncates towards zero, so -60 would give 0 even if simply divided by 120, while
    // -500 would give -4; both kinds are needed.
    for (int position : {-1, -60, -500, -2000000000}) {
        UpdateVerticalScroll(position, 40000);
        EXPECT_EQ(0, ScrollState.ScrollOffset) << position;
        EXPECT_EQ(0, ScrollState.CurrentLine) << position;
        UpdateHorizontalScroll(position);
        EXPECT_EQ(0, ScrollState.ScrollOffset) << position;
        EXPECT_EQ(0, ScrollState.CurrentLine) << position;
    }
}

TEST_F(ScrollTest, RepeatedPositionReportsChangeOnlyOnce) {
    UseTimes(VerticalTimes);
    UseXOffsets({0, 60, 130, 195, 260, 330, 400});
    UseWindow(380, 200, 20);
    EXPECT_TRUE(UpdateVerticalScroll(13500, 40000));
    EXPECT_FALSE(UpdateVerticalScroll(13500, 40000));
    EXPECT_TRUE(UpdateHorizontalScroll(13500));
    EXPECT_FALSE(UpdateHorizontalScroll(13500));
}

TEST_F(ScrollTest, ChangeOfActiveLineAloneReportsChange) {
    UseTimes(VerticalTimes);
    UseWindow(380, 200, 20);
    UpdateVerticalScroll(35000, 40000);
    ASSERT_EQ(260, ScrollState.ScrollOffset);
    EXPECT_TRUE(UpdateVerticalScroll(35001, 40000)); // offset still 260, line 6 -> 0
    EXPECT_EQ(260, ScrollState.ScrollOffset);

    UseTimes({12000, 0, 18000});
    UseXOffsets({0, 60, 130, 195});
    UpdateHorizontalScroll(23000);
    ASSERT_EQ(420, ScrollState.ScrollOffset);
    // 5001 / 50 is still 100, so the offset stays 420 and only the line changes, from 3 to 0, once
    // 5000 ms have passed since the last entry.
    EXPECT_TRUE(UpdateHorizontalScroll(23001));
}

TEST_F(ScrollTest, EachModeComparesWithItsOwnLastPair) {
    UseTimes(VerticalTimes);
    UseXOffsets({0, 60, 130, 195, 260, 330, 400});
    UseWindow(380, 200, 20);
    EXPECT_TRUE(UpdateVerticalScroll(13500, 40000));
    EXPECT_TRUE(UpdateHorizontalScroll(25000)); // shared fields now hold other values
    EXPECT_NE(110, ScrollState.ScrollOffset);
    EXPECT_FALSE(UpdateVerticalScroll(13500, 40000));
    EXPECT_EQ(110, ScrollState.LastVerticalOffset);
    EXPECT_EQ(1, ScrollState.LastVerticalLine);
    EXPECT_FALSE(UpdateHorizontalScroll(25000));
}

TEST_F(ScrollTest, UpdateWithoutLoadedLyricLeavesStateUnchanged) {
    UseTimes({});
    UseWindow(380, 200, 20);
    // Six different non-zero values, so a reset or a swap of fields shows up in the byte
    // comparison.
    const ScrollStateRecord before = {7, 3, 11, 2, 13, 1};
    ScrollState = before;
    EXPECT_FALSE(UpdateVerticalScroll(5000, 40000));
    EXPECT_FALSE(UpdateHorizontalScroll(5000));
    LyricTimeline.Count = -4; // whatever a failed load may leave
    EXPECT_FALSE(UpdateVerticalScroll(5000, 40000));
    EXPECT_FALSE(UpdateHorizontalScroll(5000));
    EXPECT_EQ(0, memcmp(&before, &ScrollState, sizeof before));
}

// Where a divisor would fall below 1 it counts as 1; the results below follow from that.
struct GuardCase {
    const char* what;
    int width, height, lineHeight;
    std::vector<int> times;
    // Used by the vertical cases only; the horizontal ones leave it 0.
    int songLength;
    int position;
    bool horizontal;
    int offset;
    int line;
};

TEST_F(ScrollTest, DivisorsBelowOneCountAsOne) {
    // 51 line pitches of 20 pixels make 1020 pixels in 1000 ms; the quotient 0 counts as 1, so 500
    // ms move 500 pixels.
    std::vector<int> crowd = {1000};
    crowd.insert(crowd.end(), 50, 0);
    crowd.push_back(2000);
    // Heights 0 and 1 both halve to 0, which counts as 1 when dividing: 12000 / 12000 = 1 pixel.
    // In the short tail, 1000 / (1200 + 20) is 0 and again counts as 1.
    const GuardCase cases[] = {
        {"window 0 high, before first", 380, 0, 20, VerticalTimes, 40000, 6000, false, 0, 0},
        {"window 1 high, before first", 380, 1, 20, VerticalTimes, 40000, 12000, false, 1, 0},
        {"window 0 high, within", 380, 0, 20, VerticalTimes, 40000, 13500, false, 10, 1},
        {"window 0 high, after last", 380, 0, 20, VerticalTimes, 40000, 35000, false,
         100 + 5000 / 500, 6},
        {"window 0 wide, before first", 0, 200, 20, VerticalTimes, 0, 6000, true, 0, 0},
        {"window 1 wide, before first", 1, 200, 20, VerticalTimes, 0, 12000, true, 1, 0},
        {"first entry at 1 s, 3000 px high", 380, 3000, 20, {1000, 5000}, 9000, 700, false, 700, 0},
        {"first entry at 1 s, 3000 px wide", 3000, 200, 20, {1000, 5000}, 0, 1000, true, 1000, 0},
        {"50 blank lines in 1 s", 380, 200, 20, crowd, 9000, 1500, false, 100 + 500, 1},
        {"short tail after last entry", 380, 2400, 20, VerticalTimes, 31000, 30500, false,
         5 * 20 + 1200 + 500, 6},
    };
    for (const GuardCase& c : cases) {
        UseTimes(c.times);
        UseWindow(c.width, c.height, c.lineHeight);
        if (c.horizontal) {
            UpdateHorizontalScroll(c.position);
        } else {
            UpdateVerticalScroll(c.position, c.songLength);
        }
        EXPECT_EQ(c.offset, ScrollState.ScrollOffset) << c.what;
        EXPECT_EQ(c.line, ScrollState.CurrentLine) << c.what;
    }
}

TEST_F(ScrollTest, RibbonNotLaidOutForThisLyricStillScrollsForward) {
    UseTimes({12000, 0, 18000});
    UseXOffsets({0, 0, 0, 0}); // a load that skipped the layout; steps of 0 pixels
    UseWindow(380, 200, 20);
    UpdateHorizontalScroll(15000);
    // A span of 0 pixels counts as 1, so the divisor is 6001 and the offset stays at 190.
    EXPECT_EQ(190 + 3000 / (6000 + 1), ScrollState.ScrollOffset);
    UseXOffsets({200, 500, 100, 0}); // an older lyric's offsets: the span runs backwards
    UpdateHorizontalScroll(15000);
    EXPECT_EQ(200 + 190 + 3000 / (6000 + 1), ScrollState.ScrollOffset);
    EXPECT_EQ(1, ScrollState.CurrentLine);
}

TEST_F(ScrollTest, LatestPositionsDriftWithoutWrapping) {
    UseTimes(VerticalTimes);
    UseXOffsets({0, 60, 130, 195, 260, 330, 400});
    UseWindow(380, 200, 20);
    UpdateVerticalScroll(INT_MAX, 30000);
    EXPECT_EQ(200 + (INT_MAX - 30000) / 150, ScrollState.ScrollOffset);
    EXPECT_EQ(0, ScrollState.CurrentLine);
    UpdateVerticalScroll(INT_MAX, INT_MAX);
    // The tail's divisor grows with the song length, so the drift comes to 120 pixels and the
    // offset to 320.
    EXPECT_EQ(200 + (INT_MAX - 30000) / ((INT_MAX - 30000) / 120), ScrollState.ScrollOffset);
    UpdateHorizontalScroll(INT_MAX);
    EXPECT_EQ(330 + 190 + (INT_MAX - 30000) / 50, ScrollState.ScrollOffset);
}

TEST_F(ScrollTest, HugeLinePitchOverFullTableSaturatesTheOffset) {
    // 321 entries, every second one a gap, a line pitch no real font has.
    std::vector<int> times;
    for (int i = 0; i < 321; ++i) {
        times.push_back(i % 2 ? 0 : 1000 * (i + 1));
    }
    UseTimes(times);
    UseWindow(380, 200, 10000000);
    // Entry 298 starts at 299000 and the next timed one, 300, at 301000. The product would be
    // 2,980,000,000, beyond INT_MAX, so the offset is held at 2^30 while the line is still exact.
    UpdateVerticalScroll(300500, 400000); // p = 298, j = 300: 298 * LH passes 2^31
    EXPECT_EQ(1 << 30, ScrollState.ScrollOffset);
    EXPECT_EQ(299, ScrollState.CurrentLine);
    UpdateVerticalScroll(323000, 500000); // after the last entry: 320 * LH passes 2^31
    EXPECT_EQ(1 << 30, ScrollState.ScrollOffset);
    EXPECT_EQ(321, ScrollState.CurrentLine);
    UseWindow(380, 200, 1000); // the largest pitch a real font gives: exact results
    UpdateVerticalScroll(300500, 400000);
    // Two lines of 1000 pixels in 2000 ms give 1 ms per pixel: 298000 + 100 + 1500 = 299600, well
    // below the cap.
    EXPECT_EQ(298 * 1000 + 100 + 1500 / (2000 / 2000), ScrollState.ScrollOffset);
}

} // namespace
