// The border is drawn in the system's 3-D colours, which frames drawn from what is kept do not
// ask again: a change of them must reach the lyric window and give it a whole frame.
#include "tests/window/window_fixture.h"
#include "display/frame.h"
#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

TEST_F(LyricWindowTest, SystemColourChangeRepaintsAndDrawsTheNextFrameWhole) {
    Settings.Border = 1;
    CreateLyricWindow();
    LoadLines({"Plum kettles whistle", "over the marsh", "and the rooks reply"});
    StatusText[0] = '\0';
    ScrollState.ScrollOffset = 120;
    ScrollState.CurrentLine = 2;
    PumpPending(); // the creation's paint
    HDC dc = GetDC(window);
    DrawScrollModeFrame(dc);
    ScrollState.ScrollOffset += 1;
    DrawScrollModeFrame(dc);
    ASSERT_TRUE(LastFrameRedraw().Kept) << "a frame like the one before keeps its edges";

    SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    RECT pending = {};
    EXPECT_TRUE(GetUpdateRect(window, &pending, FALSE));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_TRUE(EqualRect(&pending, &client));
    ScrollState.ScrollOffset += 1;
    DrawScrollModeFrame(dc); // a render tick before the paint arrives
    EXPECT_FALSE(LastFrameRedraw().Kept);
    ReleaseDC(window, dc);
}
