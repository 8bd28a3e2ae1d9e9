// The dialog templates as compiled into the module, read back and compared with the layout
// the dialog code relies on: ids, classes, texts, styles, rectangles, and the order in which
// each up-down control follows the edit box it takes as its buddy.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include "resources/resource.h"
#include "sorivel_version.h"

namespace {

// One control, either read from a template or written in the tables below. The tables fill it by
// position, so the order of the fields must not change without them.
struct Control {
    int Id;
    std::string Class;
    std::string Text; // "#n" for a resource ordinal
    DWORD Style;      // without WS_CHILD | WS_VISIBLE, which every control has
    short X, Y, Width, Height;
};

struct Dialog {
    DWORD Style;
    short X, Y, Width, Height;
    std::string Caption;
    // Stays 0, with an empty Font, when the template lacks DS_SETFONT.
    int PointSize;
    std::string Font;
    // In template order, which is also the order in which Windows creates the controls.
    std::vector<Control> Controls;
};

// Reads a name-or-ordinal field: 0 (none), 0xFFFF then an ordinal, or a UTF-16 string.
std::string ReadNameOrOrdinal(const WORD*& at) {
    // The cursor is passed by reference and is left just after the field, so successive calls read
    // successive fields. An ordinal takes two words, the marker and the number.
    if (*at == 0xFFFF) {
        int ordinal = at[1];
        at += 2;
        // Templates store the standard window classes as these ordinals, and naming them lets the
        // tables spell the class out. Other numbers are resource ids, so 113 becomes "#113".
        switch (ordinal) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x85:
            return "COMBOBOX";
        default:
            return "#" + std::to_string(ordinal);
        }
    }
    std::string text;
    while (*at != 0) {
        // Narrowing keeps ASCII characters unchanged, which is enough for the texts in the tables.
        text += static_cast<char>(*at++);
    }
    // Steps over the terminating zero. An absent field is a single zero word, so the loop does not
    // run and this step alone consumes it.
    ++at;
    return text;
}

// Walks the template from header to last control with a single cursor, so each field must be read
// in its stored order, even when its value is not wanted. Returns false when the resource is not
// found. Controls are appended, so the caller must pass a fresh Dialog.
bool ReadDialog(int templateId, Dialog* dialog) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    if (found == nullptr) {
        return false;
    }
    // The pointer leads into the loaded module itself, so there is nothing to free.
    const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DLGTEMPLATE* header = reinterpret_cast<const DLGTEMPLATE*>(base);
    dialog->Style = header->style;
    dialog->X = header->x;
    dialog->Y = header->y;
    dialog->Width = header->cx;
    dialog->Height = header->cy;
    // The fixed header is followed directly by fields of varying length, which no struct can
    // describe.
    const WORD* at = reinterpret_cast<const WORD*>(header + 1);
    // The results of these two calls are dropped, but the calls are needed to move the cursor on
    // to the caption.
    ReadNameOrOrdinal(at); // menu
    ReadNameOrOrdinal(at); // class
    dialog->Caption = ReadNameOrOrdinal(at);
    dialog->PointSize = 0;
    // The size and font name are present only with this style. Reading them without it would
    // consume the start of the first control.
    if (header->style & DS_SETFONT) {
        dialog->PointSize = *at++;
        dialog->Font = ReadNameOrOrdinal(at);
    }
    for (int i = 0; i < header->cdit; ++i) {
        // Each control starts on a four-byte boundary, so the cursor is rounded up: an address
        // ending in 0x12 becomes 0x14, and one ending in 0x14 stays.
        at = reinterpret_cast<const WORD*>((reinterpret_cast<UINT_PTR>(at) + 3) & ~UINT_PTR(3));
        const DLGITEMTEMPLATE* item = reinterpret_cast<const DLGITEMTEMPLATE*>(at);
        at = reinterpret_cast<const WORD*>(item + 1);
        Control control;
        // The template holds the id as an unsigned word. The cast turns 0xFFFF into the -1 that
        // the tables use for controls without an id of their own.
        control.Id = static_cast<short>(item->id);
        control.Class = ReadNameOrOrdinal(at);
        control.Text = ReadNameOrOrdinal(at);
        // The two common bits are taken out to keep the tables short, and the check that follows
        // makes sure they were there, so a hidden control is still reported.
        control.Style = item->style & ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE), item->style & (WS_CHILD | WS_VISIBLE))
            << control.Id;
        control.X = item->x;
        control.Y = item->y;
        control.Width = item->cx;
        control.Height = item->cy;
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(at + 1) + *at);
        dialog->Controls.push_back(control);
    }
    return true;
}

// Compares by position, so two controls that swap places fail even if nothing else about them
// changed.
void ExpectControls(const std::vector<Control>& expected, const std::vector<Control>& actual) {
    // Stops before the loop when the counts differ, since the loop indexes both lists by the
    // expected size. It leaves this function only, and the caller carries on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& e = expected[i];
        const Control& a = actual[i];
        // Many controls share the id -1, so the position is needed to tell which one failed.
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(e.Id) + ")");
        EXPECT_EQ(e.Id, a.Id);
        // Windows ignores case in window class names, so a difference in case alone is accepted.
        EXPECT_EQ(0, lstrcmpiA(e.Class.c_str(), a.Class.c_str())) << a.Class;
        // An empty expected text means "not checked", not "must be empty".
        if (!e.Text.empty()) {
            EXPECT_EQ(e.Text, a.Text);
        }
        EXPECT_EQ(e.Style, a.Style);
        EXPECT_EQ(e.X, a.X);
        EXPECT_EQ(e.Y, a.Y);
        EXPECT_EQ(e.Width, a.Width);
        EXPECT_EQ(e.Height, a.Height);
    }
}

const DWORD PageStyle = WS_CHILD | DS_SETFONT;
// This and the next two styles leave out WS_CHILD and WS_VISIBLE, because ReadDialog has already
// removed them from what it compares.
const DWORD Check = BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD Field = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// UDS_AUTOBUDDY takes the control created just before as the buddy, which is why each up-down row
// must come right after its edit box. UDS_SETBUDDYINT writes the position into that box, and
// UDS_NOTHOUSANDS keeps separators out of the number.
const DWORD Spin =
    UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// This class has no ordinal, so the template stores it by name and ReadNameOrOrdinal returns it as
// text.
const char UpDown[] = "msctls_updown32";

// Has no font fields, because the test expects the same font and size of every template.
struct Expected {
    int TemplateId;
    DWORD Style;
    short X, Y, Width, Height;
    const char* Caption;
    std::vector<Control> Controls;
};

// Built on the first call and kept, so the returned reference stays valid. Positions and sizes are
// in dialog units, not pixels. The rows must follow the template's order, for example edit box
// 1023 directly before its up-down 1026.
const std::vector<Expected>& ExpectedTemplates() {
    static const std::vector<Expected> templates = {
        {IDD_PREFERENCES,
         DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
         20,
         30,
         232,
         173,
         "Sorivel - Preferences",
         {
             {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 29, 152, 50, 14},
             {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 85, 152, 50, 14},
             {IDC_APPLY, "BUTTON", "Apply...", BS_PUSHBUTTON | WS_TABSTOP, 141, 152, 50, 14},
         }},
        {IDD_PAGE_GENERAL,
         PageStyle,
         0,
         0,
         220,
         138,
         "",
         {
             {1022, "COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 18, 51,
              116, 76},
             {1023, "EDIT", "", Field | ES_NUMBER, 138, 51, 28, 13},
             {1026, UpDown, "", Spin, 157, 51, 11, 13},
             {1011, "STATIC", "", SS_BLACKFRAME, 18, 67, 20, 8},
             {1012, "STATIC", "", SS_BLACKFRAME, 18, 81, 20, 8},
             {1013, "STATIC", "", SS_BLACKFRAME, 18, 94, 20, 8},
             {1015, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 56, 107, 48, 42},
             {1017, "EDIT", "", Field | ES_NUMBER, 151, 107, 28, 13},
             {1027, UpDown, "", Spin, 170, 107, 11, 13},
             {1014, "STATIC", "", SS_BLACKFRAME, 88, 67, 114, 36},
             {-1, "STATIC", "Active Text", SS_LEFT, 41, 67, 46, 9},
             {-1, "STATIC", "Inactive Text", SS_LEFT, 41, 81, 46, 9},
             {-1, "STATIC", "Background", SS_LEFT, 41, 94, 46, 9},
             {-1, "STATIC", "Alignment :", SS_LEFT, 18, 110, 38, 9},
             {-1, "STATIC", "Line Space :", SS_RIGHT, 108, 110, 41, 9},
             {-1, "STATIC", "pixels", SS_LEFT, 184, 110, 20, 9},
             {-1, "STATIC", "Font :", SS_LEFT, 18, 41, 23, 9},
             {-1, "STATIC", "Size :", SS_LEFT, 139, 41, 24, 9},
             {1024, "BUTTON", "B", Check | BS_PUSHLIKE, 170, 51, 15, 13},
             {1025, "BUTTON", "I", Check | BS_PUSHLIKE, 186, 51, 15, 13},
             {-1, "STATIC", "Language :", SS_LEFT, 18, 15, 38, 9},
             {1041, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 18, 25, 116, 67},
         }},
        {IDD_PAGE_LYRICS_PATH,
         PageStyle,
         0,
         0,
         220,
         138,
         "",
         {
             {1008, "BUTTON", "Search in current MP3 path", Check, 18, 50, 107, 9},
             {1006, "EDIT", "", Field, 30, 79, 130, 13},
             {1007, "BUTTON", "browse...", BS_PUSHBUTTON | WS_TABSTOP, 164, 79, 35, 13},
             {1036, "EDIT", "", Field, 124, 96, 28, 13},
             {1037, UpDown, "", Spin, 144, 96, 11, 13},
             {-1, "STATIC", "Lyrics search option :", SS_LEFT, 18, 22, 71, 9},
             {-1, "STATIC", "MP3 last path to be added :", SS_LEFT, 31, 99, 90, 9},
             {1040, "BUTTON", "Search within MP3 file", Check, 18, 36, 88, 9},
             {1043, "BUTTON", "Search in custom path :", Check, 18, 64, 92, 9},
         }},
        {IDD_PAGE_MORE,
         PageStyle,
         8,
         50,
         220,
         138,
         "",
         {
             {1029, "BUTTON", "Hide window when no lyric available", Check, 39, 37, 140, 9},
             {1030, "BUTTON", "Auto-fit window to longest text", Check, 39, 67, 140, 9},
             {1031, "BUTTON", "Center window horizontally", Check, 39, 83, 140, 9},
             {1032, "BUTTON", "Center window vertically", Check, 39, 97, 140, 9},
             {1034, "BUTTON", "Hide window when Winamp minimized", Check, 39, 52, 140, 9},
             {-1, "BUTTON", " Window Behaviour : ", BS_GROUPBOX, 19, 20, 180, 98},
         }},
        // The About page's three lines are our own words; each is checked for its two lines.
        {IDD_PAGE_ABOUT,
         PageStyle,
         0,
         0,
         220,
         138,
         "",
         {
             {-1, "STATIC", "", SS_LEFT, 74, 44, 80, 18},
             {-1, "STATIC", "", SS_LEFT, 30, 80, 150, 18},
             {-1, "STATIC", "", SS_LEFT, 30, 100, 150, 18},
             {-1, "STATIC", "", SS_ETCHEDFRAME, 16, 68, 186, 3},
             {-1, "STATIC", "#113", SS_BITMAP | SS_SUNKEN, 29, 22, 33, 46},
         }},
    };
    return templates;
}

} // namespace

TEST(DialogTemplates, MatchTheLayoutTheDialogCodeReliesOn) {
    for (const Expected& expected : ExpectedTemplates()) {
        SCOPED_TRACE("template " + std::to_string(expected.TemplateId));
        // A new Dialog for each template, since ReadDialog would add to the controls of the
        // previous one.
        Dialog dialog;
        ASSERT_TRUE(ReadDialog(expected.TemplateId, &dialog));
        EXPECT_EQ(expected.Style, dialog.Style);
        EXPECT_EQ(expected.X, dialog.X);
        EXPECT_EQ(expected.Y, dialog.Y);
        EXPECT_EQ(expected.Width, dialog.Width);
        EXPECT_EQ(expected.Height, dialog.Height);
        EXPECT_EQ(expected.Caption, dialog.Caption);
        EXPECT_EQ(8, dialog.PointSize);
        EXPECT_EQ("MS Sans Serif", dialog.Font);
        // A different number of controls ends only this call, so the remaining templates are still
        // compared.
        ExpectControls(expected.Controls, dialog.Controls);
    }
}

TEST(DialogTemplates, AboutPageShowsTheProductLineAndAPictureOf48By58In16Colours) {
    Dialog about;
    ASSERT_TRUE(ReadDialog(IDD_PAGE_ABOUT, &about));
    // Fatal, because the checks below index the list.
    ASSERT_EQ(5u, about.Controls.size());
    // Built from the version macro, so a new version number needs no change here.
    EXPECT_EQ(std::string("Sorivel ") + SORIVEL_VERSION + "\nsynced lyrics viewer",
              about.Controls[0].Text);
    // Only the first three controls are texts; the last two are the frame line and the picture.
    for (int i = 0; i < 3; ++i) {
        const std::string& text = about.Controls[i].Text;
        size_t newline = text.find('\n');
        ASSERT_NE(std::string::npos, newline) << text;
        // Searching on from just after the first newline and finding none proves there is exactly
        // one, hence two lines.
        EXPECT_EQ(std::string::npos, text.find('\n', newline + 1)) << "two lines: " << text;
    }
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_ABOUT), RT_BITMAP);
    ASSERT_NE(nullptr, found);
    // A bitmap resource has no file header, so its data begins directly with this structure.
    const BITMAPINFOHEADER* bitmap = static_cast<const BITMAPINFOHEADER*>(
        LockResource(LoadResource(GetModuleHandleA(nullptr), found)));
    EXPECT_EQ(48, bitmap->biWidth);
    EXPECT_EQ(58, bitmap->biHeight);
    // Four bits for each pixel give 2 to the power of 4, or 16, colours.
    EXPECT_EQ(4, bitmap->biBitCount);
}
