// The lyric window of the real DLL, started by the stand-in host: what initialise makes of the
// transparency and view settings, and what quit saves after the menu changed the view.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "host/host.h"
#include "resources/resource.h"
#include "tests/support/test_files.h"
#include "tests/window/window_fixture.h"

namespace {
const COLORREF Behind = RGB(40, 170, 90);

struct DllWindowTest : ::testing::Test {
    std::string root;
    std::string settings;
    HWND behind = nullptr;

    void SetUp() override {
        root = NewTestRoot();
        settings = root + "Plugins\\plugin.ini";
        ASSERT_TRUE(HostCreate(root));
        // A song without lyric: the window shows the status text over its background.
        HostSetPlaylist({{root + "Music\\Quiet.mp3", "1. Quiet", 60}}, 0);
        ASSERT_NE(nullptr, HostLoadPlugin(SORIVEL_DLL_PATH));
        const char* keys[][2] = {{"Screen_x", "100"}, {"Screen_y", "100"},    {"Screen_w", "300"},
                                 {"Screen_h", "150"}, {"AutoFitToText", "0"}, {"Border", "0"}};
        for (auto& key : keys) {
            WritePrivateProfileStringA("Sorivel", key[0], key[1], settings.c_str());
        }
    }

    void TearDown() override {
        HostDestroy();
        if (behind) {
            DestroyWindow(behind);
        }
    }

    std::string Saved(const char* key) {
        char value[64] = "";
        GetPrivateProfileStringA("Sorivel", key, "", value, sizeof value, settings.c_str());
        return value;
    }
};

// What was drawn into the window at a client point, read through the window's own context.
COLORREF WindowPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}
} // namespace

TEST_F(DllWindowTest, StartingTransparentShowsTheScreenBehindFromTheFirstFrame) {
    WritePrivateProfileStringA("Sorivel", "Transparent", "1", settings.c_str());
    behind = CreateColourWindow(80, 80, 360, 200, Behind);
    LyricWindowTest::PumpPending(); // on the screen before the plug-in starts
    ASSERT_EQ(0, HostStartVis());
    HostSyncVis(); // the first paint
    HWND window = FindWindowA("Wuno_VisLyric", nullptr);
    ASSERT_NE(nullptr, window);
    // Far from the status text at the top left: background only.
    EXPECT_EQ(AsShown(Behind), WindowPixel(window, 290, 140));
    EXPECT_EQ(AsShown(Behind), WindowPixel(window, 150, 120));
}

TEST_F(DllWindowTest, QuitInFullScreenSavesTheNormalViewWithTransparencyOff) {
    WritePrivateProfileStringA("Sorivel", "Transparent", "1", settings.c_str());
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindWindowA("Wuno_VisLyric", nullptr);
    ASSERT_NE(nullptr, window);
    SendMessageA(window, WM_COMMAND, IDM_VIEW_FULLSCREEN, 0);
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    RECT full = {};
    GetWindowRect(window, &full);
    EXPECT_EQ(desktop.right, full.right);
    EXPECT_EQ(desktop.bottom, full.bottom);

    HostStopVis();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ("100", Saved("Screen_x"));
    EXPECT_EQ("100", Saved("Screen_y"));
    EXPECT_EQ("300", Saved("Screen_w"));
    EXPECT_EQ("150", Saved("Screen_h"));
    EXPECT_EQ("0", Saved("Transparent"));
}
