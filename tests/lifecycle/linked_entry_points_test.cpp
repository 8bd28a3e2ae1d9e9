// The entry points linked into this program, so the test can set and read the records the
// guards and the teardown work on.
#include "tests/lifecycle/lifecycle_fixture.h"
#include <cstring>
#include <string>
#include <vector>
#include "display/drawing.h"
#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/lifecycle.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {
// Carries RenderTick's result from the vis thread back to TickNow.
int Answer;
void TickOnVisThread(void*) {
    Answer = RenderTick(HostModule());
}

// Runs one tick on the vis thread, where the host's own ticks run. The -1 set beforehand is
// neither of the answers the tests expect (0 to go on, 1 to quit), so a tick that never ran cannot
// pass for one that did.
int TickNow() {
    Answer = -1;
    HostRunOnVisThread(TickOnVisThread, nullptr);
    return Answer;
}

// The id must belong to the menu: for an unknown item GetMenuState answers with all bits set,
// which would read as checked.
bool Checked(UINT id) {
    return (GetMenuState(DisplayState.ContextMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

const COLORREF Magenta = RGB(255, 0, 255);

// Used after Smear: 0 means the plug-in has redrawn the whole client area since, more than 0 that
// some of it was left alone.
int MagentaLeft(HWND window) {
    return CountPixels(window, ClientArea(window), Magenta);
}
} // namespace

// Each guard in its order: what is set, the answer, and how far the tick got (the title is
// read after the first two guards, the position only after all of the lyric's).
TEST_F(PluginRun, RenderTickGuardsAnswerInTheirOrderBeforeAskingForThePosition) {
    ASSERT_NE(nullptr, Load(false));
    ASSERT_EQ(0, HostStartVis());
    HostSetPosition(5001);
    // This first tick settles the title, so the ticks in the loop meet an unchanged one and must
    // not ask for the playlist position.
    ASSERT_EQ(0, TickNow());
    ASSERT_EQ(4, LyricTimeline.Count);
    char* const text = LyricTimeline.Text;
    // Cases below overwrite the text pointer, the count and the entries. This copy restores them
    // after each case, so that no case inherits another's damage and the teardown finds the text
    // block again.
    const LyricTimelineRecord loaded = LyricTimeline;

    // The two flags tell how deep the tick got: neither set means it stopped at the first two
    // guards, ReadsTitle alone that a lyric guard stopped it, both that it passed them all.
    struct Guard {
        const char* Name;
        void (*Arrange)();
        int Answer;
        bool ReadsTitle;
        bool AsksPosition;
    };
    // The case with both flags set fixes the order: quitting alone answers 1, so an answer of 0
    // shows that the pending capture is tested first. Counts 0 and 321 against 1 and 320 mark both
    // ends of the accepted range.
    const Guard guards[] = {
        {"capture pending", [] { DisplayState.CapturePending = 1; }, 0, false, false},
        {"capture pending before quitting",
         [] {
             DisplayState.CapturePending = 1;
             DisplayState.Quitting = 1;
         },
         0, false, false},
        {"quitting", [] { DisplayState.Quitting = 1; }, 1, false, false},
        {"no lyric", [] { DisplayState.NoLyrics = 1; }, 0, true, false},
        {"hidden", [] { DisplayState.Hidden = 1; }, 0, true, false},
        {"painting", [] { DisplayState.Painting = 1; }, 0, true, false},
        {"no text block", [] { LyricTimeline.Text = nullptr; }, 0, true, false},
        {"count 0", [] { LyricTimeline.Count = 0; }, 0, true, false},
        {"count 321", [] { LyricTimeline.Count = 321; }, 0, true, false},
        {"count 1", [] { LyricTimeline.Count = 1; }, 0, true, true},
        {"count 320",
         [] {
             // Every entry timed, one second apart, all showing the first line.
             for (int i = 0; i < 320; ++i) {
                 LyricTimeline.Entries[i] = LyricTimeline.Entries[0];
                 // Start times run from 2000 for entry 0 to 321000 for entry 319. The position
                 // 5001 set above falls just after entry 3, at 5000, so the tick has a current
                 // line to draw.
                 LyricTimeline.Entries[i].StartTime = 2000 + 1000 * i;
             }
             LyricTimeline.Count = 320;
         },
         0, true, true},
        {"nothing in the way", [] {}, 0, true, true},
    };
    for (const Guard& guard : guards) {
        SCOPED_TRACE(guard.Name);
        guard.Arrange();
        HostClearQueryLog();
        EXPECT_EQ(guard.Answer, TickNow());
        EXPECT_EQ(guard.ReadsTitle, Asked(HostQuery::Title));
        EXPECT_EQ(guard.AsksPosition, Asked(HostQuery::Position));
        EXPECT_EQ(guard.AsksPosition, Asked(HostQuery::Length));
        EXPECT_FALSE(Asked(HostQuery::PlaylistPosition)) << "the title did not change";
        DisplayState.CapturePending = 0;
        DisplayState.Quitting = 0;
        DisplayState.NoLyrics = 0;
        DisplayState.Hidden = 0;
        DisplayState.Painting = 0;
        LyricTimeline = loaded;
        LyricTimeline.Text = text;
    }
}

// Checks both sides of the limit with a 60-second song: 60001 ms is refused and leaves scroll and
// pixels as they were, 60000 ms is still drawn.
TEST_F(PluginRun, APositionBeyondTheSongsLengthDrawsNothingAndTheLengthItselfDraws) {
    ASSERT_NE(nullptr, Load(false));
    ASSERT_EQ(0, HostStartVis());
    HWND window = DisplayState.LyricWindow;
    ASSERT_NE(nullptr, window);
    HostSetPosition(5001);
    ASSERT_EQ(0, TickNow());
    const ScrollStateRecord before = ScrollState;

    Smear(window, Magenta);
    HostSetPosition(SongSeconds * 1000 + 1);
    HostClearQueryLog();
    EXPECT_EQ(0, TickNow());
    // The length was asked for, so the tick got as far as comparing the two and did not stop at an
    // earlier guard.
    EXPECT_TRUE(Asked(HostQuery::Length));
    EXPECT_EQ(0, memcmp(&before, &ScrollState, sizeof before)) << "the scroll did not move";
    EXPECT_GT(MagentaLeft(window), 0) << "nothing was drawn";

    HostSetPosition(SongSeconds * 1000);
    EXPECT_EQ(0, TickNow());
    // The snapshot was taken at 5001 ms; at 60000 ms the last line, timed at 11 seconds, is long
    // past, so the vertical offset has to differ.
    EXPECT_NE(before.LastVerticalOffset, ScrollState.LastVerticalOffset);
    EXPECT_EQ(0, MagentaLeft(window));
}

namespace {
struct FontCall {
    int CharSet;
    std::string Face;
};
std::vector<FontCall> FontCalls;
bool EveryFaceMakesAFont;

// The platform's font mapper finds a face for every name; this one finds only Arial, or every
// face when told to.
HFONT OnlyArialOrEverything(const LyricFontRequest& request) {
    // Recorded before the decision, so refused requests count as well.
    FontCalls.push_back({request.CharSet, request.Face});
    // Arial passes only with character set 0. A fallback that changed the face but kept the
    // character set of the language would be refused like the first request.
    if (EveryFaceMakesAFont || (request.CharSet == 0 && lstrcmpA(request.Face, "Arial") == 0)) {
        return CreateLyricFont(request);
    }
    return nullptr;
}
} // namespace

TEST_F(PluginRun, AFaceThatMakesNoFontFallsBackToArialWithLanguageZeroAndIsSavedSo) {
    struct Case {
        bool FontMade;
        const char* SavedFace;
        const char* SavedLanguage;
        size_t Calls;
    };
    // With the face refused, two calls are expected, the second for Arial, and "Arial" and "0" are
    // saved. With the face accepted, one call is enough and both settings are saved as they were
    // written.
    for (const Case& c : {Case{false, "Arial", "0", 2}, Case{true, "No Such Face", "5", 1}}) {
        SCOPED_TRACE(c.FontMade ? "the face makes a font" : "the face makes none");
        ASSERT_NE(nullptr, Load(false));
        // Written after Load, which removes any old plugin.ini, and before the start, which reads
        // it.
        WriteSetting("FontName", "No Such Face");
        WriteSetting("Language", "5"); // Hangeul, character set 129
        FontCalls.clear();
        EveryFaceMakesAFont = c.FontMade;
        MakeLyricFont = OnlyArialOrEverything;
        ASSERT_EQ(0, HostStartVis());
        EXPECT_NE(nullptr, DisplayState.LyricFont);
        EXPECT_GT(LineHeight, Settings.LineSpace) << "measured with the font that resulted";
        HostStopVis();
        // The pointer is shared by the tests in this program, so the real font maker goes back
        // once the plug-in has stopped.
        MakeLyricFont = CreateLyricFont;

        ASSERT_EQ(c.Calls, FontCalls.size());
        EXPECT_EQ(129, FontCalls[0].CharSet);
        EXPECT_EQ("No Such Face", FontCalls[0].Face);
        if (c.Calls == 2) {
            EXPECT_EQ(0, FontCalls[1].CharSet);
            EXPECT_EQ("Arial", FontCalls[1].Face);
        }
        EXPECT_EQ(c.SavedFace, ReadSetting("FontName"));
        EXPECT_EQ(c.SavedLanguage, ReadSetting("Language"));
        HostDestroy();
        // Puts settings and display state back for the next case, which loads the plug-in anew.
        SetUp();
    }
}

TEST_F(PluginRun, QuitReleasesEverythingWhetherOrNotTheWindowWasClosedFirst) {
    for (bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "after Esc" : "window still open");
        ASSERT_NE(nullptr, Load(false));
        ASSERT_EQ(0, HostStartVis());
        HWND window = DisplayState.LyricWindow;
        ASSERT_NE(nullptr, window);
        // The handles are copied now because the quit sets the records to null; only the copies
        // can show afterwards that the objects themselves are gone.
        const HGDIOBJ objects[] = {DisplayState.LyricFont, DisplayState.BackgroundBrush,
                                   DisplayState.BackBuffer};
        HMENU menu = DisplayState.ContextMenu;
        for (HGDIOBJ object : objects) {
            ASSERT_NE(0u, GetObjectType(object));
        }
        ASSERT_TRUE(IsMenu(menu));
        ASSERT_NE(nullptr, LyricTimeline.Text);
        ASSERT_NE(nullptr, DisplayState.HostHook);
        if (closedFirst) {
            // The key-up as Windows would send it for Esc: repeat count 1, scan code 1, and the
            // two top bits set for a key that was down and is now released.
            PostMessageA(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
            // The message is only posted, so the vis thread must get through its queue before the
            // window can be checked.
            HostSyncVis();
            ASSERT_FALSE(IsWindow(window));
            EXPECT_EQ(nullptr, DisplayState.HostHook) << "the window's end removes the hook";
            // Its quit message ends the host's loop, which quits the plug-in at once.
            EXPECT_FALSE(HostVisRunning());
        }

        // Runs in both passes. After Esc the visualisation has already ended, and a further stop
        // must leave the same state behind.
        HostStopVis();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(nullptr, DisplayState.LyricWindow);
        EXPECT_EQ(nullptr, DisplayState.HostHook);
        EXPECT_EQ(1, DisplayState.Quitting);
        for (HGDIOBJ object : objects) {
            // GetObjectType answers 0 for a handle that no longer names an object.
            EXPECT_EQ(0u, GetObjectType(object));
        }
        EXPECT_FALSE(IsMenu(menu));
        EXPECT_EQ(nullptr, DisplayState.LyricFont);
        EXPECT_EQ(nullptr, DisplayState.BackgroundBrush);
        EXPECT_EQ(nullptr, DisplayState.BackBuffer);
        EXPECT_EQ(nullptr, DisplayState.ContextMenu);
        EXPECT_EQ(nullptr, LyricTimeline.Text);
        WNDCLASSA windowClass;
        // The lookup fails only if the quit also unregistered the class. A class left behind would
        // make the next start's registration fail.
        EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "Wuno_VisLyric", &windowClass));
        EXPECT_TRUE(SettingsFileExists());
        HostDestroy();
        SetUp();
    }
}

// The preferences' apply, run while the plug-in is stopped, makes a font and a brush of its own;
// the next start replaces both and must not leak them. A freed handle may come back as the new
// object's, so "gone" means either no object at all or the very one now in use.
TEST_F(PluginRun, InitialiseReleasesAFontAndBrushLeftByAnApplyWhileStopped) {
    ASSERT_NE(nullptr, Load(false));
    HFONT leftFont = CreateFontA(-30, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    HBRUSH leftBrush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(leftFont));
    ASSERT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(leftBrush));
    // Planted between Load and the start, where an apply on the stopped plug-in would leave its
    // objects.
    DisplayState.LyricFont = leftFont;
    DisplayState.BackgroundBrush = leftBrush;

    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(GetObjectType(leftFont) == 0 || leftFont == DisplayState.LyricFont);
    EXPECT_TRUE(GetObjectType(leftBrush) == 0 || leftBrush == DisplayState.BackgroundBrush);
    LOGBRUSH made = {};
    // Reading the brush back shows that the one in use was made from the settings and is not the
    // planted RGB(1, 2, 3).
    ASSERT_NE(0, GetObjectA(DisplayState.BackgroundBrush, sizeof made, &made));
    EXPECT_EQ(Settings.Background, made.lbColor);
}

// The host's size changes are watched only while AutoMinimize is on, the restore as much as the
// minimise: with the option off by then, the window stays hidden until the tray brings it back.
TEST_F(PluginRun, TheHostsRestoreRefitsOnlyWhileAutoMinimizeIsOn) {
    for (int stillOn : {1, 0}) {
        SCOPED_TRACE(stillOn ? "AutoMinimize still on" : "AutoMinimize off after the minimise");
        ASSERT_NE(nullptr, Load(false));
        WriteSetting("AutoMinimize", "1");
        ASSERT_EQ(0, HostStartVis());
        HWND window = DisplayState.LyricWindow;
        ASSERT_NE(nullptr, window);
        const RECT fitted = WindowRect(window);
        HostMinimize();
        ASSERT_EQ(1, DisplayState.HostMinimized);
        // A right edge of 0 is how the hidden window shows from outside; the same edge is compared
        // again after the restore.
        ASSERT_EQ(0, WindowRect(window).right);

        // Changed in the live record, after the minimise has been handled, so only the restore
        // sees the new value.
        Settings.AutoMinimize = stillOn;
        HostRestore();
        EXPECT_EQ(stillOn ? 0 : 1, DisplayState.HostMinimized);
        EXPECT_EQ(stillOn ? 0 : 1, DisplayState.Hidden);
        const RECT now = WindowRect(window);
        EXPECT_EQ(stillOn ? fitted.right : 0, now.right);
        HostDestroy();
        SetUp();
    }
}

// A window too low for one line scrolls horizontally from the start: the threshold is the line
// height plus 12 with the border, plus 6 without, and "too low" includes equal.
TEST_F(PluginRun, InitialiseSwitchesToHorizontalScrollingWhenTheWindowIsTooLow) {
    // A first run with default settings only measures the line height; the cases are built around
    // that number, so they hold whatever font metrics the machine has.
    ASSERT_NE(nullptr, Load(false));
    ASSERT_EQ(0, HostStartVis());
    const int lineHeight = LineHeight;
    HostDestroy();

    struct Case {
        int Border;
        int Height;
        int StoredMode;
        int Mode;
    };
    // With a line height of 20, for example, a bordered window switches at 32 and not at 33, a
    // borderless one at 26 and not at 27. The last case shows that the switch goes one way: a
    // stored horizontal mode stays even when the window is high enough.
    const Case cases[] = {
        {1, lineHeight + 12, 0, 1},
        {1, lineHeight + 13, 0, 0},
        {0, lineHeight + 6, 0, 1},
        {0, lineHeight + 7, 0, 0},
        {1, 200, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Border " + std::to_string(c.Border) + ", Screen_h " +
                     std::to_string(c.Height) + ", ScrollMode " + std::to_string(c.StoredMode));
        SetUp();
        ASSERT_NE(nullptr, Load(false));
        WriteSetting("Border", std::to_string(c.Border).c_str());
        WriteSetting("Screen_h", std::to_string(c.Height).c_str());
        WriteSetting("ScrollMode", std::to_string(c.StoredMode).c_str());
        ASSERT_EQ(0, HostStartVis());
        // The thresholds were computed from the first run's height, so they mean something only if
        // this run measured the same.
        EXPECT_EQ(lineHeight, LineHeight);
        EXPECT_EQ(c.Mode, Settings.ScrollMode);
        EXPECT_EQ(c.Mode == 1, Checked(IDM_SCROLL_HORIZONTAL));
        EXPECT_EQ(c.Mode == 0, Checked(IDM_SCROLL_VERTICAL));
        HostDestroy();
    }
}

TEST_F(PluginRun, InitialiseMarksTheMenuAndPlacesTheWindowByTheSettings) {
    ASSERT_NE(nullptr, Load(false));
    WriteSetting("Border", "0");
    WriteSetting("AlwaysOnTop", "1");
    WriteSetting("Screen_x", "120");
    WriteSetting("Screen_y", "90");
    WriteSetting("Screen_w", "300");
    // Switched off so that the stored width of 300 stands.
    WriteSetting("AutoFitToText", "0");
    ASSERT_EQ(0, HostStartVis());
    HWND window = DisplayState.LyricWindow;
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(Checked(IDM_BORDER));
    EXPECT_TRUE(Checked(IDM_ALWAYS_ON_TOP));
    EXPECT_FALSE(Checked(IDM_TRANSPARENT));
    EXPECT_TRUE(Checked(IDM_VIEW_NORMAL));
    EXPECT_FALSE(Checked(IDM_VIEW_FULLSCREEN));
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT box = WindowRect(window);
    // Right is 120 + 300 = 420. Screen_h is not written, so bottom is 90 plus the default height
    // of 200, which gives 290.
    const RECT stored = {120, 90, 420, 290};
    EXPECT_TRUE(EqualRect(&stored, &box));
    EXPECT_EQ(reinterpret_cast<PluginModule*>(GetWindowLongPtrA(window, GWLP_USERDATA)),
              HostModule());
    EXPECT_EQ(root, std::string(HostDirectory));
    EXPECT_EQ(WindowTitle(0), std::string(LastTitle));
    EXPECT_EQ(0, DisplayState.NoLyrics);
}

// Two parts come off the end, the file name and its folder. C:\Plugins\vis_sorivel.dll gives C:\,
// while C:\vis_sorivel.dll has no folder to take off and gives an empty string. A path without a
// backslash comes back unchanged.
TEST(HostDirectory, IsTheParentOfTheModulesFolderWithItsBackslash) {
    struct Case {
        const char* ModulePath;
        const char* Directory;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Winamp\\Plugins\\vis_sorivel.dll", "C:\\Program Files\\Winamp\\"},
        {"C:\\Plugins\\vis_sorivel.dll", "C:\\"},
        {"C:\\vis_sorivel.dll", ""},
        {"vis_sorivel.dll", "vis_sorivel.dll"},
    };
    for (const Case& c : cases) {
        // The filler shows that the function really writes its result, even when that result is
        // empty.
        char directory[PathBufferSize] = "untouched";
        ComputeHostDirectory(c.ModulePath, directory, PathBufferSize);
        EXPECT_STREQ(c.Directory, directory) << c.ModulePath;
    }
}

namespace {
const UINT QuitNowMessage = WM_APP + 9;
HWND QuitCaller;

LRESULT CALLBACK QuitCallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == QuitNowMessage) {
        // The quit runs inside the window procedure, so the sender's message stays unfinished
        // until QuitModule returns.
        QuitModule(HostModule());
        // The 1 reaches the sender as SendMessageA's result and proves that this branch ran to its
        // end.
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Must run on the vis thread, because a window's messages are handled by the thread that created
// it. HWND_MESSAGE makes it a message-only window, which is never shown.
void MakeQuitCaller(void*) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = QuitCallerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "SorivelTestQuitCaller";
    RegisterClassA(&windowClass);
    QuitCaller = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, windowClass.hInstance, nullptr);
}

// Windows lets only the creating thread destroy a window, so this goes to the vis thread too. The
// class can be unregistered only once its window is gone.
void DestroyQuitCaller(void*) {
    DestroyWindow(QuitCaller);
    UnregisterClassA("SorivelTestQuitCaller", GetModuleHandleA(nullptr));
}
} // namespace

// A quit that runs inside a message another thread sent can never see that message end while
// it waits; it must still finish.
TEST_F(PluginRun, QuitCalledInsideAMessageSentFromAnotherThreadStillFinishes) {
    ASSERT_NE(nullptr, Load(false));
    ASSERT_EQ(0, HostStartVis());
    HWND window = DisplayState.LyricWindow;
    ASSERT_NE(nullptr, window);
    HostRunOnVisThread(MakeQuitCaller, nullptr);
    ASSERT_NE(nullptr, QuitCaller);

    // Blocks the main thread until the quit has finished on the vis thread, so the checks below
    // see the final state.
    EXPECT_EQ(1, SendMessageA(QuitCaller, QuitNowMessage, 0, 0));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_EQ(nullptr, DisplayState.LyricFont);
    HostRunOnVisThread(DestroyQuitCaller, nullptr);
}

namespace {
struct SeenBox {
    bool Found = false;
    HWND Owner = nullptr;
    std::string Texts; // the window texts of the box's children, one per line
};
SeenBox Box;

BOOL CALLBACK CollectText(HWND child, LPARAM) {
    char text[128] = {};
    GetWindowTextA(child, text, sizeof text);
    Box.Texts += text;
    // The line break closes each text, so the search for the message with "\n" at its end matches
    // only a text that ends there.
    Box.Texts += '\n';
    return TRUE;
}

// Runs on the host's main thread while it waits for initialise: answers the message box that
// initialise shows on the vis thread, as a user clicking OK would.
void CALLBACK AnswerMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", "blah");
    // The timer keeps firing every 50 ms: before the box exists there is nothing to answer, and
    // once it has been answered it must not be answered again.
    if (box == nullptr || Box.Found) {
        return;
    }
    Box.Found = true;
    Box.Owner = GetWindow(box, GW_OWNER);
    EnumChildWindows(box, CollectText, 0);
    // Posted, not sent, so this callback does not wait on the vis thread that is running the box.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}
} // namespace

TEST_F(PluginRun, AClassThatCannotBeRegisteredFailsTheStartWithAMessageBoxOwnedByTheHost) {
    ASSERT_NE(nullptr, Load(false));
    // A live window of the class keeps it registered, so initialise can register it anew.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "Wuno_VisLyric";
    ASSERT_NE(0, RegisterClassA(&taken));
    HWND holder = CreateWindowExA(0, taken.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, taken.hInstance, nullptr);
    ASSERT_NE(nullptr, holder);

    // Clears what an earlier run of the callback may have found, since Found also stops it from
    // answering.
    Box = SeenBox();
    // A timer without a window calls back through this thread's message loop, so it fires while
    // the host pumps messages during the start.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerMessageBox);
    EXPECT_EQ(1, HostStartVis());
    KillTimer(nullptr, timer);
    // The window has to go before the class, since a class with a live window cannot be
    // unregistered, and later tests need the name free.
    DestroyWindow(holder);
    UnregisterClassA(taken.lpszClassName, taken.hInstance);

    EXPECT_TRUE(Box.Found);
    // The owner was noted while the box was open; by now the box and its handle are gone.
    EXPECT_EQ(HostWindow(), Box.Owner);
    EXPECT_NE(std::string::npos, Box.Texts.find("Error registering Window class\n")) << Box.Texts;
    EXPECT_EQ(nullptr, DisplayState.LyricWindow);
    EXPECT_FALSE(SettingsFileExists()) << "a failed start saves nothing";
}
