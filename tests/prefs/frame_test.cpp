/*
 * Tests the dialog's frame: its tabs, page layout and buttons, and what the ways of opening it
 * load, repaint and save. A typical test opens the dialog, edits controls through the driver,
 * presses a button and then compares the settings record, the drawing state and the keys in the
 * settings file. Checks of the saved file come after a closing button, because Press then waits
 * for the opener to return and the opener does the saving. Tests that loop over openers delete the
 * file between rounds.
 */
#include "tests/prefs/fixture.h"
#include <commctrl.h>
#include <cstring>
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences_pages.h"
#include "settings/settings.h"

namespace {

// Treats the rectangle as two points and maps both from the screen to the dialog's client
// coordinates, so that it can be compared with other children and the client area.
RECT ClientRectOf(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The order matters: these names are compared with the file's lines one by one, so a key saved in
// another position fails the tests.
const char* const GeneralKeys[] = {
    "Language",     "FontName",      "FontSize",   "Bold",        "Italic",
    "Alignment",    "LineSpace",     "Background", "Active",      "Inactive",
    "WithinMP3",    "SameDir",       "LyricDir",   "MP3LastPath", "HideNoLyric",
    "AutoMinimize", "AutoFitToText", "CenterH",    "CenterV",     "CustomPathEnabled",
};
const char* const WindowKeys[] = {"Screen_x",    "Screen_y", "Screen_w",    "Screen_h",
                                  "AlwaysOnTop", "Border",   "Transparent", "ScrollMode"};

std::vector<std::string> GeneralKeyList() {
    return {std::begin(GeneralKeys), std::end(GeneralKeys)};
}

// A full save has the window's eight keys first and the general ones after them.
std::vector<std::string> EveryKeyList() {
    std::vector<std::string> keys(std::begin(WindowKeys), std::end(WindowKeys));
    keys.insert(keys.end(), std::begin(GeneralKeys), std::end(GeneralKeys));
    return keys;
}

} // namespace

TEST_F(PreferencesTest, OpensWithFourTabsTheGeneralPageAndButtonsUnderTheTabs) {
    Open();
    HWND dialog = run.Dialog;
    HWND tabs = TabControlOf(dialog);
    ASSERT_NE(nullptr, tabs);
    const char* const names[] = {"General", "Lyrics Path", "More", "About"};
    ASSERT_EQ(4, SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < 4; ++i) {
        char text[32] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(names[i], text);
    }
    EXPECT_EQ(0, SendMessageA(tabs, TCM_GETCURSEL, 0, 0));

    // Each page is identified by a control it holds, which also works for the two that are hidden
    // at this point.
    HWND pages[] = {Page(IDC_LANGUAGE), Page(IDC_LYRIC_DIR), Page(IDC_HIDE_NO_LYRIC)};
    for (HWND page : pages) {
        ASSERT_NE(nullptr, page);
    }
    EXPECT_TRUE(IsWindowVisible(pages[0]));
    EXPECT_FALSE(IsWindowVisible(pages[1]));
    EXPECT_FALSE(IsWindowVisible(pages[2]));

    // Converts the base units to pixels per dialog unit: a quarter of the character width and an
    // eighth of its height. A base of 8 by 16 gives 2 and 2.
    LONG units = GetDialogBaseUnits();
    int ux = LOWORD(units) / 4;
    int uy = HIWORD(units) / 8;
    RECT tab = ClientRectOf(dialog, tabs);
    EXPECT_EQ(ux, tab.left);
    EXPECT_EQ(uy, tab.top);

    // The page sits at the top-left of the tab control's display area and fits inside it.
    RECT display = tab;
    // With FALSE the message shrinks the control's rectangle to the area below the tabs where a
    // page belongs.
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    RECT general = ClientRectOf(dialog, pages[0]);
    EXPECT_EQ(display.left, general.left);
    EXPECT_EQ(display.top, general.top);
    EXPECT_LE(general.right, display.right);
    EXPECT_LE(general.bottom, display.bottom);

    RECT ok = ClientRectOf(dialog, GetDlgItem(dialog, IDOK));
    RECT cancel = ClientRectOf(dialog, GetDlgItem(dialog, IDCANCEL));
    RECT apply = ClientRectOf(dialog, GetDlgItem(dialog, IDC_APPLY));
    int buttonHeight = ok.bottom - ok.top;
    for (const RECT& button : {ok, cancel, apply}) {
        EXPECT_EQ(tab.bottom + uy, button.top);
    }
    // The row is checked from the right: Apply ends flush with the tabs, and each gap is one
    // horizontal unit plus 2 pixels, so 4 pixels when ux is 2.
    EXPECT_EQ(tab.right, apply.right);
    EXPECT_EQ(apply.left - ux - 2, cancel.right);
    EXPECT_EQ(cancel.left - ux - 2, ok.right);

    RECT client;
    GetClientRect(dialog, &client);
    // The right margin is measured with the vertical unit, uy, the same as the margin below the
    // buttons.
    EXPECT_EQ(tab.right + uy, client.right);
    EXPECT_EQ(tab.bottom + uy + buttonHeight + uy, client.bottom);

    SelectTab(dialog, 2);
    EXPECT_FALSE(IsWindowVisible(pages[0]));
    EXPECT_TRUE(IsWindowVisible(pages[2]));
    // The third page was hidden until now; it has to take the same top-left corner as the General
    // page.
    RECT more = ClientRectOf(dialog, pages[2]);
    EXPECT_EQ(general.left, more.left);
    EXPECT_EQ(general.top, more.top);
    Press(IDCANCEL);
}

TEST_F(PreferencesTest, EditsOnSeveralPagesSurviveTabSwitchesAndOkAppliesThemAll) {
    Open();
    HWND general = Page(IDC_LANGUAGE);
    HWND path = Page(IDC_LYRIC_DIR);
    HWND more = Page(IDC_CENTER_H);
    // One edit is made on each of three pages, with a tab switch between them, so an edit lost
    // when its page is hidden would show in the checks below.
    Click(general, IDC_ITALIC);
    SelectTab(run.Dialog, 1);
    TypeInto(path, IDC_LYRIC_DIR, "E:\\Songs\\Words");
    SelectTab(run.Dialog, 2);
    Click(more, IDC_CENTER_H);
    SelectTab(run.Dialog, 0);
    EXPECT_TRUE(IsTicked(general, IDC_ITALIC));
    EXPECT_EQ("E:\\Songs\\Words", TextOf(path, IDC_LYRIC_DIR));
    EXPECT_TRUE(IsTicked(more, IDC_CENTER_H));
    EXPECT_EQ(0, Settings.Italic) << "nothing is applied before OK";

    Press(IDOK);
    EXPECT_EQ(1, Settings.Italic);
    EXPECT_STREQ("E:\\Songs\\Words", Settings.LyricDir);
    EXPECT_EQ(1, Settings.CenterH);
    EXPECT_EQ(1, SavedNumber("Italic"));
    EXPECT_EQ(1, SavedNumber("CenterH"));
}

TEST_F(PreferencesTest, ApplyThenCancelKeepsWhatWasAppliedAndTheOpenerSavesIt) {
    Open();
    HWND general = Page(IDC_LANGUAGE);
    Click(general, IDC_BOLD);
    Press(IDC_APPLY);
    // Bold is on in the initial settings, so the single click cleared it.
    EXPECT_EQ(0, Settings.Bold);
    // SetUp had put a song title here; the apply empties it.
    EXPECT_EQ('\0', LastTitle[0]);
    EXPECT_TRUE(IsWindowVisible(run.Dialog)) << "Apply... leaves the dialog open";

    Click(general, IDC_ITALIC);
    Press(IDCANCEL);
    EXPECT_EQ(0, Settings.Bold);
    EXPECT_EQ(0, Settings.Italic) << "edits after the last apply are dropped";
    // Both are 0 rather than the default of SavedNumber, which shows that the opener wrote the
    // file even though the dialog was cancelled.
    EXPECT_EQ(0, SavedNumber("Bold"));
    EXPECT_EQ(0, SavedNumber("Italic"));
}

TEST_F(PreferencesTest, CancelAloneChangesNothing) {
    // Taken before the opener runs, so the byte comparison below covers its loading and saving as
    // well as the dialog's edits.
    const SettingsRecord before = Settings;
    Open();
    SetSwatchColour(GetDlgItem(Page(IDC_LANGUAGE), IDC_SWATCH_ACTIVE), RGB(1, 2, 3));
    Click(Page(IDC_LANGUAGE), IDC_BOLD);
    TypeInto(Page(IDC_LANGUAGE), IDC_LINE_SPACE, "7");
    Click(Page(IDC_CUSTOM_PATH), IDC_CUSTOM_PATH);
    Click(Page(IDC_HIDE_NO_LYRIC), IDC_HIDE_NO_LYRIC);
    Press(IDCANCEL);
    EXPECT_EQ(0, std::memcmp(&before, &Settings, sizeof Settings));
    EXPECT_STREQ(CurrentSong, LastTitle);
    EXPECT_EQ(nullptr, DisplayState.LyricFont);
    // The key is in the file with its old value: cancelling drops the edits but not the opener's
    // save.
    EXPECT_EQ(before.Bold, SavedNumber("Bold"));
}

// The host may configure the plug-in while it is not running: there is no lyric window to
// repaint, and the window's own keys are left to the run that owns them.
TEST_F(PreferencesTest, ConfigureWhileNotRunningSavesOnlyTheGeneralKeys) {
    for (OpenedBy by : {OpenedBy::Host, OpenedBy::Configure}) {
        Open(by);
        EXPECT_EQ(run.Owner, GetWindow(run.Dialog, GW_OWNER)) << "owned by the host window";
        Press(IDC_APPLY);
        Press(IDOK);
        EXPECT_EQ(nullptr, DisplayState.LyricWindow);
        // The lists must be equal, so a single window key such as Screen_x in the file would fail
        // this.
        EXPECT_EQ(GeneralKeyList(), SavedKeys());
        // The next round must not find this round's keys, either when it loads or when the saved
        // keys are listed.
        DeleteFileA(TestSettingsPath().c_str());
    }
}

TEST_F(PreferencesTest, ApplyRepaintsTheLyricWindowOfARunningPlugin) {
    // The lyric window belongs to another thread (the vis thread), which is not pumping here,
    // so its pending repaint stays visible to the test.
    HWND lyric = CreateWindowExA(0, "STATIC", "lyrics", WS_POPUP | WS_VISIBLE, 700, 600, 90, 60,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, lyric);
    DisplayState.LyricWindow = lyric;
    // Clears the paint pending since the window was created, so that the check before the apply
    // starts from an empty update area.
    ValidateRect(lyric, nullptr);
    // The menu opener would not do here: RunOpener puts a lyric window of its own into
    // DisplayState for it.
    Open(OpenedBy::Configure);
    RECT update = {};
    EXPECT_FALSE(GetUpdateRect(lyric, &update, FALSE));
    SetSwatchColour(GetDlgItem(Page(IDC_LANGUAGE), IDC_SWATCH_INACTIVE), RGB(4, 5, 6));
    Press(IDC_APPLY);
    EXPECT_EQ(RGB(4, 5, 6), Settings.Inactive) << "a colour chosen and applied";
    RECT client;
    GetClientRect(lyric, &client);
    EXPECT_TRUE(GetUpdateRect(lyric, &update, FALSE));
    // The whole client area, 90 by 60, has to be pending, not just a part of it.
    EXPECT_TRUE(EqualRect(&client, &update));
    Press(IDCANCEL);
    EXPECT_EQ(GeneralKeyList(), SavedKeys());
    // Cleared before the window goes, so the global does not keep a destroyed handle.
    DisplayState.LyricWindow = nullptr;
    DestroyWindow(lyric);
}

TEST_F(PreferencesTest, MenuOpenerRepaintsTheLyricWindowAndSavesEveryKey) {
    Open(OpenedBy::Menu);
    EXPECT_EQ(run.Owner, GetWindow(run.Dialog, GW_OWNER)) << "owned by the lyric window";
    Press(IDOK);
    // The opener's thread sets this after RunPreferencesFromMenu has returned; Press has waited
    // for that thread, so it can be read now.
    EXPECT_TRUE(run.LyricWindowInvalidAfter);
    EXPECT_EQ(EveryKeyList(), SavedKeys());
}

// Configure reads the file again (all but the window's keys); the menu works on the settings
// the running plug-in holds.
TEST_F(PreferencesTest, OnlyTheConfigureOpenerLoadsTheSettingsFirst) {
    struct Case {
        OpenedBy By;
        const char* SizeShown;
        int ScreenX;
    };
    // The file says 30 and memory says 14, so the size shown tells which one the dialog used.
    // Screen_x is 700 in the file but has to stay at its initial 50 in every case, since configure
    // skips the window's keys and the menu loads nothing.
    const Case cases[] = {
        {OpenedBy::Host, "30", 50}, {OpenedBy::Configure, "30", 50}, {OpenedBy::Menu, "14", 50}};
    for (const Case& c : cases) {
        WritePrivateProfileStringA("Sorivel", "FontSize", "30", TestSettingsPath().c_str());
        WritePrivateProfileStringA("Sorivel", "Screen_x", "700", TestSettingsPath().c_str());
        // Set again in each round, because a configure round leaves the 30 it loaded in memory.
        Settings.FontSize = 14;
        Open(c.By);
        EXPECT_EQ(c.SizeShown, TextOf(Page(IDC_FONT_SIZE), IDC_FONT_SIZE));
        Press(IDCANCEL);
        EXPECT_EQ(c.ScreenX, Settings.Screen_x);
        DeleteFileA(TestSettingsPath().c_str());
    }
}

TEST_F(PreferencesTest, ADialogThatCannotBeMadeIsReportedAndNothingIsSaved) {
    // A module without the templates: the dialog cannot be created from it.
    HINSTANCE noTemplates = GetModuleHandleA("kernel32.dll");
    char systemIni[MAX_PATH] = "";
    GetModuleFileNameA(noTemplates, systemIni, sizeof systemIni);
    // Swaps the file name after the last backslash, giving plugin.ini in that module's own folder.
    // A save that took its folder from the module instance would end up there. The new name is
    // shorter than the old one, so it fits the buffer.
    lstrcpyA(std::strrchr(systemIni, '\\') + 1, "plugin.ini");
    // A leftover file would make the checks for its absence fail without any save having happened.
    DeleteFileA(systemIni);
    for (OpenedBy by : {OpenedBy::Configure, OpenedBy::Menu}) {
        // Filled in by hand instead of through Open, which would reset Instance and wait for the
        // dialog's usual caption rather than the error box's.
        run = {};
        run.By = by;
        run.Instance = noTemplates;
        ASSERT_TRUE(StartOpener(&run, "blah"));
        EXPECT_NE(nullptr,
                  FindWindowExA(run.Dialog, nullptr, "Static", "Error creating DialogBox!"));
        Click(run.Dialog, IDOK);
        // The absence of both files means something only after the opener has returned, since a
        // save would come after the box is closed.
        ASSERT_TRUE(FinishOpener(&run));
        run.Dialog = nullptr;
        // For the menu opener this shows that a failed dialog asks for no full repaint; for
        // configure the flag simply keeps the false that StartOpener gave it.
        EXPECT_FALSE(run.LyricWindowInvalidAfter);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(systemIni));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(TestSettingsPath().c_str()));
    }
}
