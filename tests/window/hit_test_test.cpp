#include <gtest/gtest.h>
#include <windows.h>
#include "display/lyric_window.h"
#include "plugin/state.h"

namespace {
struct HitCase {
    int X, Y;
    LRESULT Code;
};

const RECT Window = {100, 100, 300, 200};

// Each sizing area at both of its ends, the caption just inside the band, and points just
// outside each area that fall through to the next rule (or to none).
const HitCase NormalCases[] = {
    {101, 110, HTTOPLEFT},    {101, 130, HTLEFT},        {150, 101, HTTOP},
    {150, 150, HTCAPTION},    {299, 199, HTBOTTOMRIGHT}, {103, 103, HTCAPTION},
    {296, 196, HTCAPTION},    {102, 116, HTLEFT},        {102, 183, HTLEFT},
    {102, 184, HTBOTTOMLEFT}, {115, 102, HTTOPLEFT},     {116, 102, HTTOP},
    {283, 102, HTTOP},        {284, 102, HTTOPRIGHT},    {299, 100, HTTOPRIGHT},
    {298, 150, HTRIGHT},      {297, 150, HTRIGHT},       {150, 198, HTBOTTOM},
    {150, 197, HTBOTTOM},     {100, 199, HTBOTTOMLEFT},  {300, 150, HTNOWHERE},
    {150, 200, HTNOWHERE},    {99, 150, HTNOWHERE},      {150, 99, HTNOWHERE},
};
} // namespace

TEST(HitTestLyricWindow, AnswersByTheFirstAreaHoldingThePoint) {
    DisplayState.FullScreen = 0;
    for (const HitCase& c : NormalCases) {
        EXPECT_EQ(c.Code, HitTestLyricWindow(&Window, c.X, c.Y)) << c.X << "," << c.Y;
    }
}

TEST(HitTestLyricWindow, FullScreenAnswersClientEverywhere) {
    DisplayState.FullScreen = 1;
    for (const HitCase& c : NormalCases) {
        EXPECT_EQ(HTCLIENT, HitTestLyricWindow(&Window, c.X, c.Y)) << c.X << "," << c.Y;
    }
    DisplayState.FullScreen = 0;
}
