/*
 * Drives the preferences dialog through its controls, mostly on the lyrics path, More and About
 * pages, and checks what reaches the Settings global. A test opens the dialog, asks Page for the
 * page holding a given control, edits there and ends with Apply, OK or Cancel. Apply leaves the
 * dialog open, so one page handle serves several rounds, while OK and Cancel end it and the page
 * must be looked up again after the next Open. Some tests also read back the saved number, or use
 * LastTitle as a sign of whether an apply has run.
 */
#include "tests/prefs/fixture.h"
#include <commctrl.h>
#include <cstring>
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences_pages.h"
#include "settings/settings.h"

namespace {

// The controls that go grey with the custom path box. The spin is left out because it stays
// enabled in both states and is checked separately.
const int FolderControls[] = {IDC_LYRIC_DIR, IDC_BROWSE, IDC_LAST_PATH};

void ExpectFolderControlsEnabled(HWND page, bool enabled) {
    for (int id : FolderControls) {
        EXPECT_EQ(enabled, IsWindowEnabled(GetDlgItem(page, id)) != FALSE) << id;
    }
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LAST_PATH_SPIN)))
        << "the spin is never greyed";
}

} // namespace

// Three openings cover three cases: a change dropped by Cancel, a change stored by OK, and a page
// that starts from the stored 0.
TEST_F(PreferencesTest, CustomPathBoxGreysTheFolderControlsAtOnceAndIsStoredOnlyByOk) {
    Open();
    HWND page = Page(IDC_CUSTOM_PATH);
    ExpectFolderControlsEnabled(page, true);
    Click(page, IDC_CUSTOM_PATH);
    ExpectFolderControlsEnabled(page, false);
    EXPECT_EQ(1, Settings.CustomPathEnabled) << "only an apply stores the box";
    Click(page, IDC_CUSTOM_PATH);
    ExpectFolderControlsEnabled(page, true);
    // Leaves the box unticked, so that Cancel has a real change to discard. With the box ticked
    // again, a Cancel that stored it would go unnoticed.
    Click(page, IDC_CUSTOM_PATH);
    Press(IDCANCEL);
    EXPECT_EQ(1, Settings.CustomPathEnabled);

    Open();
    page = Page(IDC_CUSTOM_PATH);
    ExpectFolderControlsEnabled(page, true);
    Click(page, IDC_CUSTOM_PATH);
    Press(IDOK);
    EXPECT_EQ(0, Settings.CustomPathEnabled);

    // Here nothing is clicked, so the grey controls must come from the stored setting when the
    // page is set up.
    Open();
    page = Page(IDC_CUSTOM_PATH);
    EXPECT_FALSE(IsTicked(page, IDC_CUSTOM_PATH));
    ExpectFolderControlsEnabled(page, false);
    Press(IDCANCEL);
}

TEST_F(PreferencesTest, LyricsPathPageStoresItsBoxesFolderAndLastPathCount) {
    Open();
    HWND page = Page(IDC_LYRIC_DIR);
    EXPECT_EQ("C:\\", TextOf(page, IDC_LYRIC_DIR));
    EXPECT_TRUE(IsTicked(page, IDC_WITHIN_MP3));
    EXPECT_TRUE(IsTicked(page, IDC_SAME_DIR));
    // Both start at -1, a value neither expectation accepts, so a message that fills in nothing
    // cannot pass.
    int low = -1, high = -1;
    SendDlgItemMessageA(page, IDC_LAST_PATH_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(0, low);
    EXPECT_EQ(16, high);

    // What the folder picker's choice does: the path as given, no backslash added.
    SetChosenLyricsFolder(page, "D:\\Lyrics");
    EXPECT_EQ("D:\\Lyrics", TextOf(page, IDC_LYRIC_DIR));
    Click(page, IDC_WITHIN_MP3);
    struct Typed {
        const char* Text;
        int Stored;
    };
    // The order of the rows matters, since a refused text must leave the number stored by an
    // earlier row. After "5" is stored, "20" is above the limit of 16 and "" is no number, so both
    // keep 5; "16" is the limit itself and is taken, and "-1" then keeps 16.
    for (const Typed& typed :
         {Typed{"", 0}, {"5", 5}, {"20", 5}, {"", 5}, {"16", 16}, {"-1", 16}}) {
        TypeInto(page, IDC_LAST_PATH, typed.Text);
        Press(IDC_APPLY);
        EXPECT_EQ(typed.Stored, Settings.MP3LastPath) << typed.Text;
    }
    EXPECT_STREQ("D:\\Lyrics", Settings.LyricDir);
    // This box began ticked and was clicked once, while the other was left alone and must keep its
    // 1.
    EXPECT_EQ(0, Settings.WithinMP3);
    EXPECT_EQ(1, Settings.SameDir);
    // An apply leaves the title empty, which makes the next tick look the song up again under the
    // new settings.
    EXPECT_EQ('\0', LastTitle[0]);
    Press(IDOK);
    // The box still holds the refused "-1" when OK is pressed, so the saved 16 shows that OK falls
    // back in the same way as Apply.
    EXPECT_EQ(16, SavedNumber("MP3LastPath"));
}

// A refused text must fall back to the number the arrows reached, not to the one typed before
// them. In the first row 5 goes up twice to 7, "20" is refused, and Apply stores 7; in the third,
// 16 goes down three times to 13 and "x" leaves 13.
TEST_F(PreferencesTest, ANumberReachedByTheSpinArrowsOutlivesABoxEmptiedOrOutOfRange) {
    Open();
    struct Row {
        int Box, Spin;
        const char* Start;
        int Ups, Downs;
        const char* Typed; // afterwards: out of range, emptied or not a number
        int Stored;
        // A pointer to member lets one loop check fields that belong to different pages.
        int SettingsRecord::*Field;
    };
    const Row rows[] = {
        {IDC_LAST_PATH, IDC_LAST_PATH_SPIN, "5", 2, 0, "20", 7, &SettingsRecord::MP3LastPath},
        {IDC_LAST_PATH, IDC_LAST_PATH_SPIN, "5", 2, 0, "", 7, &SettingsRecord::MP3LastPath},
        {IDC_LAST_PATH, IDC_LAST_PATH_SPIN, "16", 0, 3, "x", 13, &SettingsRecord::MP3LastPath},
        {IDC_FONT_SIZE, IDC_FONT_SIZE_SPIN, "20", 3, 0, "40", 23, &SettingsRecord::FontSize},
        {IDC_LINE_SPACE, IDC_LINE_SPACE_SPIN, "4", 0, 2, "", 2, &SettingsRecord::LineSpace},
    };
    for (const Row& row : rows) {
        // Looked up for every row, because the rows move from the lyrics path page to the General
        // page.
        HWND page = Page(row.Box);
        TypeInto(page, row.Box, row.Start);
        for (int i = 0; i < row.Ups; ++i) {
            ClickSpinArrow(page, row.Spin, true);
        }
        for (int i = 0; i < row.Downs; ++i) {
            ClickSpinArrow(page, row.Spin, false);
        }
        TypeInto(page, row.Box, row.Typed);
        Press(IDC_APPLY);
        EXPECT_EQ(row.Stored, Settings.*row.Field)
            << row.Start << " moved by the arrows, then '" << row.Typed << "'";
    }
    Press(IDOK);
    // The third row is the last to change this setting, so its 13 is what OK saves.
    EXPECT_EQ(13, SavedNumber("MP3LastPath"));
}

TEST_F(PreferencesTest, AFolderLongerThanTheSettingIsCutToFit) {
    Open();
    HWND page = Page(IDC_LYRIC_DIR);
    // This makes 403 characters, which tests the cut only while LyricDir has fewer than 404 bytes.
    std::string longFolder = "C:\\" + std::string(400, 'f');
    TypeInto(page, IDC_LYRIC_DIR, longFolder.c_str());
    Press(IDOK);
    // The expected length comes from the field's own size, less one byte for the terminating zero.
    EXPECT_EQ(longFolder.substr(0, sizeof Settings.LyricDir - 1), std::string(Settings.LyricDir));
}

TEST_F(PreferencesTest, MorePageStoresAllFiveBoxes) {
    // Cleared before Open, because the page takes its ticks from Settings as it opens. From 0, one
    // click on each box must give 1.
    Settings.HideNoLyric = Settings.AutoMinimize = Settings.AutoFitToText = 0;
    Settings.CenterH = Settings.CenterV = 0;
    Open(OpenedBy::Menu);
    HWND page = Page(IDC_HIDE_NO_LYRIC);
    const int boxes[] = {IDC_HIDE_NO_LYRIC, IDC_AUTO_MINIMIZE, IDC_AUTO_FIT, IDC_CENTER_H,
                         IDC_CENTER_V};
    for (int id : boxes) {
        EXPECT_FALSE(IsTicked(page, id)) << id;
        Click(page, id);
    }
    Press(IDOK);
    for (int flag : {Settings.HideNoLyric, Settings.AutoMinimize, Settings.AutoFitToText,
                     Settings.CenterH, Settings.CenterV}) {
        EXPECT_EQ(1, flag);
    }
    EXPECT_EQ('\0', LastTitle[0]);
    // The second round changes one box only, to show that OK keeps a neighbour that was not
    // touched.
    Open(OpenedBy::Menu);
    page = Page(IDC_HIDE_NO_LYRIC);
    Click(page, IDC_CENTER_V);
    Press(IDOK);
    EXPECT_EQ(0, Settings.CenterV);
    EXPECT_EQ(1, Settings.CenterH);
}

TEST_F(PreferencesTest, AboutPageIgnoresTheApplyCommandAndOkStillAppliesTheOthers) {
    Open();
    SelectTab(run.Dialog, 3);
    HWND about = nullptr;
    // The About template gives its controls the id -1, so the page cannot be found through a
    // control of its own. Instead this walks the dialog's children of the system dialog class,
    // each search resuming after the previous child, and takes the visible one.
    for (HWND child = FindWindowExA(run.Dialog, nullptr, "#32770", nullptr); child != nullptr;
         child = FindWindowExA(run.Dialog, child, "#32770", nullptr)) {
        if (IsWindowVisible(child)) {
            about = child;
        }
    }
    ASSERT_NE(nullptr, about);
    EXPECT_EQ(nullptr, GetDlgItem(about, IDC_LANGUAGE));
    // A copy of the whole record lets the comparison below notice a change in any field.
    const SettingsRecord before = Settings;
    // The number 1 is also the value of IDOK, but here it goes to the page and not to the dialog.
    // Since an apply empties LastTitle, finding the song still there shows that none ran.
    SendMessageA(about, WM_COMMAND, 1, 0);
    EXPECT_EQ(0, std::memcmp(&before, &Settings, sizeof Settings));
    EXPECT_STREQ(CurrentSong, LastTitle);
    EXPECT_TRUE(IsWindowVisible(run.Dialog)) << "the page's command does not close the dialog";

    Click(Page(IDC_HIDE_NO_LYRIC), IDC_HIDE_NO_LYRIC); // an edit on a page never shown
    Press(IDOK);
    EXPECT_EQ(1, Settings.HideNoLyric);
    EXPECT_GT(LineHeight, 0) << "the General page applied";
    EXPECT_EQ('\0', LastTitle[0]);
}
