// The real DLL through a whole run in the stand-in host: start, ticks, song changes, the host
// window's size changes and closing, and the user closing the lyric window.
#include "tests/lifecycle/lifecycle_fixture.h"
#include "display/drawing.h"
#include "resources/resource.h"

namespace {
const COLORREF ActiveCyan = RGB(0, 255, 255);
const COLORREF InactiveGrey = RGB(128, 128, 128);
const COLORREF Magenta = RGB(255, 0, 255);
const int StoredX = 50;
const int StoredY = 50;
const int StoredHeight = 200;
const int BorderMargins = 22;

bool LookedUp() {
    return Asked(HostQuery::PlaylistPosition);
}

RECT Fitted(const std::vector<TimedLine>& lyric) {
    return {StoredX, StoredY, StoredX + WidestLine(lyric) + BorderMargins, StoredY + StoredHeight};
}

const RECT Nothing = {0, 0, 0, 0};

// Text height of the default lyric font, plus the default LineSpace of 1.
int DefaultLineHeight() {
    HFONT font = CreateLyricFont({14, true, false, 0, "Arial"});
    int lineHeight = MeasureLineHeight(font, 1);
    DeleteObject(font);
    return lineHeight;
}
} // namespace

TEST_F(PluginRun, StartingWithoutSettingsShowsTheCurrentSongsLyricInAFittedPopup) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_FALSE(SettingsFileExists());
    HostClearQueryLog();
    ASSERT_EQ(0, HostStartVis());

    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ("Sorivel", text);
    EXPECT_TRUE(IsWindowVisible(window));
    LONG style = GetWindowLongA(window, GWL_STYLE);
    LONG extended = GetWindowLongA(window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(extended & WS_EX_TOPMOST);
    EXPECT_EQ(HostVisThreadId(), GetWindowThreadProcessId(window, nullptr));
    // Width: the first song's widest line and the margins of the border layout.
    EXPECT_TRUE(RectIs(Fitted(FirstLyric), WindowRect(window)));

    std::vector<HostLogEntry> log = HostQueryLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(HostQuery::Title, log.front().Query);
    EXPECT_TRUE(Asked(HostQuery::PlaylistPosition));
    EXPECT_TRUE(Asked(HostQuery::EntryFile));
}

TEST_F(PluginRun, TicksDrawOnlyWhenTheOffsetOrLineChangesWithTheActiveLineInItsColour) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    // Just past the second line's time the scroll engine puts that line's top at mid-height,
    // less the border allowance: y = 200 / 2 - 6 = 94, x from 6 + 8 = 14.
    HostSetPosition(5001);
    ASSERT_EQ(0, HostTick(1));
    HostSyncVis();
    const int lineHeight = DefaultLineHeight();
    const RECT client = ClientArea(window);
    const int activeTop = 94;
    const RECT active = {14, activeTop, client.right - 8, activeTop + lineHeight - 1};
    const RECT before = {14, activeTop - lineHeight, client.right - 8, activeTop - 1};
    EXPECT_GT(CountPixels(window, active, ActiveCyan), 20);
    EXPECT_EQ(0, CountPixels(window, active, InactiveGrey));
    EXPECT_GT(CountPixels(window, before, InactiveGrey), 20);
    EXPECT_EQ(0, CountPixels(window, before, ActiveCyan));

    // Covered over: a tick at the same position leaves the cover, a moved position draws anew.
    const int area = client.right * client.bottom;
    Smear(window, Magenta);
    ASSERT_EQ(area, CountPixels(window, client, Magenta));
    ASSERT_EQ(0, HostTick(3));
    EXPECT_EQ(area, CountPixels(window, client, Magenta));
    HostSetPosition(5001 + 700);
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(0, CountPixels(window, client, Magenta));
}

TEST_F(PluginRun, OnlyANewOrForgottenTitleLooksTheLyricUpAgain) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);

    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(3));
    EXPECT_FALSE(LookedUp()) << "an unchanged title looks nothing up";

    HostSetCurrent(2);
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_TRUE(LookedUp());
    std::vector<HostLogEntry> log = HostQueryLog();
    EXPECT_EQ(HostQuery::Title, log.front().Query);
    EXPECT_TRUE(RectIs(Fitted(ThirdLyric), WindowRect(window)));

    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_FALSE(LookedUp());

    // Titles that the locale's collation would call equal are still different titles.
    for (const char* title :
         {"3. Kitchen Eve\xc2\xadning - Winamp", "3. Kitchen Evening - Winamp"}) {
        SCOPED_TRACE(title);
        HostSetTitle(title);
        HostClearQueryLog();
        ASSERT_EQ(0, HostTick(1));
        EXPECT_TRUE(LookedUp());
    }

    // Refresh forgets the title, so the same title counts as new at the next tick.
    PostMessageA(window, WM_COMMAND, IDM_REFRESH, 0);
    HostSyncVis();
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_TRUE(LookedUp());
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_FALSE(LookedUp());
}

TEST_F(PluginRun, MinimisingTheHostHidesTheWindowOnlyWithAutoMinimizeAndRestoringRefitsIt) {
    ASSERT_NE(nullptr, Load(true));
    WriteSetting("AutoMinimize", "1");
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    const RECT fitted = Fitted(FirstLyric);
    ASSERT_TRUE(RectIs(fitted, WindowRect(window)));

    HostMinimize();
    EXPECT_TRUE(RectIs(Nothing, WindowRect(window)));
    HostClearQueryLog();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_FALSE(Asked(HostQuery::Position)) << "a hidden window draws nothing";

    HostRestore();
    EXPECT_TRUE(RectIs(fitted, WindowRect(window)));
    HostStopVis();
    EXPECT_EQ(std::to_string(fitted.right - fitted.left), ReadSetting("Screen_w"))
        << "the hidden geometry is never recorded";
}

TEST_F(PluginRun, MinimisingTheHostWithoutAutoMinimizeLeavesTheWindowAlone) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    HWND window = FindLyricWindow();
    ASSERT_NE(nullptr, window);
    HostMinimize();
    EXPECT_TRUE(RectIs(Fitted(FirstLyric), WindowRect(window)));
    HostRestore();
    EXPECT_TRUE(RectIs(Fitted(FirstLyric), WindowRect(window)));
}

// A restore while the current song has no lyric must not leave the window hidden for the songs
// that follow.
TEST_F(PluginRun, ALaterSongWithALyricShowsTheWindowAfterARestoreDuringOneWithout) {
    for (const char* hideNoLyric : {"0", "1"}) {
        SCOPED_TRACE(std::string("HideNoLyric=") + hideNoLyric);
        ASSERT_NE(nullptr, Load(true));
        WriteSetting("AutoMinimize", "1");
        WriteSetting("HideNoLyric", hideNoLyric);
        ASSERT_EQ(0, HostStartVis());
        HWND window = FindLyricWindow();
        ASSERT_NE(nullptr, window);

        HostMinimize();
        HostSetCurrent(1); // no lyric anywhere
        ASSERT_EQ(0, HostTick(1));
        EXPECT_TRUE(RectIs(Nothing, WindowRect(window)));
        HostRestore();
        if (hideNoLyric[0] == '1') {
            EXPECT_TRUE(RectIs(Nothing, WindowRect(window))) << "no lyric, so still hidden";
        }
        HostSetCurrent(2);
        ASSERT_EQ(0, HostTick(1));
        HostSyncVis();
        EXPECT_TRUE(RectIs(Fitted(ThirdLyric), WindowRect(window)));
        HostDestroy();
    }
}

TEST_F(PluginRun, ClosingTheHostQuitsThePluginBeforeTheHostWindowGoes) {
    ASSERT_NE(nullptr, Load(true));
    ASSERT_EQ(0, HostStartVis());
    ASSERT_EQ(0, HostTick(1));
    HWND host = HostWindow();
    HostClose();
    EXPECT_TRUE(HostCloseReceived());
    EXPECT_FALSE(HostLastStopTimedOut());
    EXPECT_EQ(nullptr, FindLyricWindow());
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_FALSE(HostPluginLoaded());
    EXPECT_FALSE(IsWindow(host));
}

TEST_F(PluginRun, ClosingTheLyricWindowEndsTheRunAndQuitStillSavesAndUnregisters) {
    struct Closer {
        const char* Name;
        void (*Close)(HWND window);
    };
    const Closer closers[] = {
        {"Esc pressed and released",
         [](HWND window) {
             PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
             PostMessageA(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
         }},
        {"menu Close", [](HWND window) { PostMessageA(window, WM_COMMAND, IDM_CLOSE, 0); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.Name);
        PluginModule* module = Load(true);
        ASSERT_NE(nullptr, module);
        HostHoldPlugin(true); // keeps the module readable after the run
        ASSERT_EQ(0, HostStartVis());
        HWND window = FindLyricWindow();
        ASSERT_NE(nullptr, window);
        closer.Close(window);
        HostSyncVis();
        EXPECT_FALSE(IsWindow(window));
        // The window's quit message ends the host's loop, which quits the plug-in at once.
        EXPECT_FALSE(HostVisRunning());
        EXPECT_EQ(1, HostTick(1));
        EXPECT_TRUE(SettingsFileExists());
        EXPECT_EQ(std::to_string(WidestLine(FirstLyric) + BorderMargins), ReadSetting("Screen_w"));
        WNDCLASSA windowClass;
        EXPECT_FALSE(GetClassInfoA(module->ModuleInstance, "Wuno_VisLyric", &windowClass));
        HostDestroy();
    }
}
