// The real DLL stopped and started again in one load, as a player does when the user stops and
// restarts the visualisation, or while its configure call holds the module loaded.
#include "tests/lifecycle/lifecycle_fixture.h"
#include <algorithm>

namespace {
const int Cycles = 4;

bool Asked(HostQuery query) {
    std::vector<HostLogEntry> log = HostQueryLog();
    return std::any_of(log.begin(), log.end(),
                       [query](const HostLogEntry& entry) { return entry.Query == query; });
}

RECT FittedFirstLyric() {
    return {50, 50, 50 + WidestLine(FirstLyric) + 22, 250};
}

::testing::AssertionResult RectIs(const RECT& expected, const RECT& actual) {
    if (EqualRect(&expected, &actual)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected (" << expected.left << ", " << expected.top << ", " << expected.right
           << ", " << expected.bottom << ") but the window is at (" << actual.left << ", "
           << actual.top << ", " << actual.right << ", " << actual.bottom << ")";
}

// A run that works as a first one does: the window stands fitted, a tick at a new position
// asks for the position and draws, and the run goes on.
void ExpectAWorkingRun() {
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(RectIs(FittedFirstLyric(), WindowRect(window)));
    HostSetPosition(HostPosition() + 3000);
    HostClearQueryLog();
    EXPECT_EQ(0, HostTick(1));
    EXPECT_TRUE(Asked(HostQuery::Position)) << "the tick went on to draw";
}
} // namespace

TEST_F(PluginRun, StoppingAndStartingAgainInOneLoadRunsEachTime) {
    ASSERT_NE(nullptr, Load(true));
    HostHoldPlugin(true); // as the player's open configure call holds it
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_EQ(0, HostStartVis());
        ExpectAWorkingRun();
        HostStopVis();
        EXPECT_EQ(nullptr, FindLyricWindow());
        EXPECT_TRUE(SettingsFileExists());
    }
}
