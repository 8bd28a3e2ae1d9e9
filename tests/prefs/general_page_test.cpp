#include "tests/prefs/fixture.h"
#include <commctrl.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include "display/drawing.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences_pages.h"
#include "settings/settings.h"
#include "tests/support/test_files.h"

namespace {

std::vector<std::string> Entries(HWND page, int comboId) {
    std::vector<std::string> entries;
    HWND combo = GetDlgItem(page, comboId);
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        if (SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text)) {
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        }
        entries.push_back(text);
    }
    return entries;
}

std::string Selected(HWND page, int comboId) {
    HWND combo = GetDlgItem(page, comboId);
    LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return "";
    }
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

struct FaceCollection {
    std::vector<std::string> TrueType;
    std::vector<std::string> Other;
};

int CALLBACK CollectFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM lParam) {
    FaceCollection* faces = reinterpret_cast<FaceCollection*>(lParam);
    ((type & TRUETYPE_FONTTYPE) != 0 ? faces->TrueType : faces->Other).push_back(font->lfFaceName);
    return 1;
}

// Every family the screen reports for the character set, as the test sees them.
FaceCollection FacesOf(BYTE charSet) {
    LOGFONTA request = {};
    request.lfCharSet = charSet;
    FaceCollection faces;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &request, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
    return faces;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
}

// The face list must hold the TrueType faces of the character set, no other, in sorted order.
void ExpectTrueTypeFacesOf(HWND page, BYTE charSet) {
    std::vector<std::string> listed = Entries(page, IDC_FONT_FACE);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), LessIgnoringCase));
    FaceCollection faces = FacesOf(charSet);
    std::sort(listed.begin(), listed.end(), LessIgnoringCase);
    std::sort(faces.TrueType.begin(), faces.TrueType.end(), LessIgnoringCase);
    EXPECT_EQ(faces.TrueType, listed) << "character set " << +charSet;
    for (const std::string& other : faces.Other) {
        EXPECT_FALSE(std::binary_search(listed.begin(), listed.end(), other, LessIgnoringCase))
            << other;
    }
}

void Put(std::string* bytes, unsigned value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

const char RasterFace[] = "Sorivel Raster Test";

// A Windows raster font file (.fnt, version 2) of one 6 x 10 block glyph for every printable
// character: a face the enumeration reports without the TrueType bit.
std::string RasterFontBytes() {
    const int first = 32, last = 126, glyphs = last - first + 2, height = 10, width = 6;
    const int headerSize = 118, bitsOffset = headerSize + glyphs * 4;
    const int faceOffset = bitsOffset + glyphs * height;
    const int total = faceOffset + static_cast<int>(sizeof RasterFace);
    std::string bytes;
    Put(&bytes, 0x200, 2);        // version
    Put(&bytes, total, 4);        // file size
    bytes.append(60, '\0');       // copyright
    Put(&bytes, 0, 2);            // raster type
    Put(&bytes, 10, 2);           // points
    Put(&bytes, 96, 2);           // vertical resolution
    Put(&bytes, 96, 2);           // horizontal resolution
    Put(&bytes, 8, 2);            // ascent
    Put(&bytes, 2, 2);            // internal leading
    Put(&bytes, 0, 2);            // external leading
    Put(&bytes, 0, 3);            // italic, underline, strike-out
    Put(&bytes, 400, 2);          // weight
    Put(&bytes, ANSI_CHARSET, 1); // character set
    Put(&bytes, width, 2);        // pixel width
    Put(&bytes, height, 2);       // pixel height
    Put(&bytes, 0x31, 1);         // pitch and family
    Put(&bytes, width, 2);        // average width
    Put(&bytes, width, 2);        // maximum width
    Put(&bytes, first, 1);        // first character
    Put(&bytes, last, 1);         // last character
    Put(&bytes, '?' - first, 1);  // default character
    Put(&bytes, ' ' - first, 1);  // break character
    Put(&bytes, 1, 2);            // bytes per row
    Put(&bytes, 0, 4);            // device name
    Put(&bytes, faceOffset, 4);   // face name
    Put(&bytes, 0, 4);            // bits pointer
    Put(&bytes, bitsOffset, 4);   // bits offset
    Put(&bytes, 0, 1);            // reserved
    for (int i = 0; i < glyphs; ++i) {
        Put(&bytes, width, 2);
        Put(&bytes, bitsOffset + i * height, 2);
    }
    for (int i = 0; i < glyphs; ++i) {
        for (int row = 0; row < height; ++row) {
            bytes.push_back(static_cast<char>(row >= 2 && row < 8 ? 0x78 : 0));
        }
    }
    bytes.append(RasterFace, sizeof RasterFace);
    return bytes;
}

bool AnyBeginsWith(const std::vector<std::string>& faces, const std::string& prefix) {
    for (const std::string& face : faces) {
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, face.c_str(),
                           static_cast<int>(std::min(face.size(), prefix.size())), prefix.c_str(),
                           static_cast<int>(prefix.size())) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(PreferencesTest, LanguageListShowsTheSeventeenNamesAndFaceListOnlySortedTrueTypeFaces) {
    Open();
    HWND page = Page(IDC_LANGUAGE);
    const std::vector<std::string> names = {"Western (default)",
                                            "Central European",
                                            "Japanesse (Shift_JIS)",
                                            "Simplified Chinesse (GB2312)",
                                            "Traditional Chinesse (Big5)",
                                            "Hangeul",
                                            "Johab",
                                            "Hebrew",
                                            "Arabic",
                                            "Greek",
                                            "Turkish",
                                            "Vietnamesse",
                                            "Thai",
                                            "Russian",
                                            "Mac",
                                            "Baltic",
                                            "User Defined..."};
    EXPECT_EQ(names, Entries(page, IDC_LANGUAGE));
    EXPECT_EQ("Western (default)", Selected(page, IDC_LANGUAGE));
    EXPECT_EQ((std::vector<std::string>{"Left", "Center", "Right"}), Entries(page, IDC_ALIGNMENT));

    ASSERT_GT(SendDlgItemMessageA(page, IDC_FONT_FACE, CB_GETCOUNT, 0, 0), 0);
    ExpectTrueTypeFacesOf(page, ANSI_CHARSET);
    Press(IDCANCEL);
}

TEST_F(PreferencesTest, FaceListLeavesOutFacesThatAreNotTrueType) {
    std::string fontFile = NewTestRoot() + "raster.fnt";
    WriteTestFile(fontFile, RasterFontBytes());
    ASSERT_EQ(1, AddFontResourceExA(fontFile.c_str(), FR_PRIVATE, nullptr));
    std::vector<std::string> others = FacesOf(ANSI_CHARSET).Other;
    EXPECT_NE(others.end(), std::find(others.begin(), others.end(), RasterFace))
        << "the raster face is offered to the enumeration";
    lstrcpynA(Settings.FontName, RasterFace, sizeof Settings.FontName);
    Open();
    HWND page = Page(IDC_FONT_FACE);
    ExpectTrueTypeFacesOf(page, ANSI_CHARSET);
    EXPECT_EQ("", Selected(page, IDC_FONT_FACE));
    Press(IDCANCEL);
    RemoveFontResourceExA(fontFile.c_str(), FR_PRIVATE, nullptr);
    RemoveTestFile(fontFile);
}

TEST_F(PreferencesTest, ChangingTheLanguageRefillsTheFacesAndKeepsTheChosenOneWhenItCan) {
    Open();
    HWND page = Page(IDC_LANGUAGE);
    // A face that the Russian list offers too, picked as a user would.
    std::vector<std::string> western = Entries(page, IDC_FONT_FACE);
    std::vector<std::string> cyrillic = FacesOf(RUSSIAN_CHARSET).TrueType;
    auto shared =
        std::find_first_of(western.begin(), western.end(), cyrillic.begin(), cyrillic.end());
    ASSERT_NE(western.end(), shared) << "no face here offers both character sets";
    std::string chosen = *shared;
    ChooseFromList(page, IDC_FONT_FACE, static_cast<int>(shared - western.begin()));

    ChooseFromList(page, IDC_LANGUAGE, 13); // Russian
    ExpectTrueTypeFacesOf(page, RUSSIAN_CHARSET);
    EXPECT_EQ(chosen, Selected(page, IDC_FONT_FACE));

    // A language with no face of that name leaves the list without a selection; applying keeps
    // the face in Settings and takes the new language.
    int lacking = -1;
    for (int row = 0; row < CharsetCount && lacking < 0; ++row) {
        BYTE charSet = static_cast<BYTE>(CharsetTable[row].CharSet);
        if (!AnyBeginsWith(FacesOf(charSet).TrueType, chosen)) {
            lacking = row;
        }
    }
    ASSERT_GE(lacking, 0) << "every language here offers " << chosen;
    ChooseFromList(page, IDC_LANGUAGE, lacking);
    EXPECT_EQ("", Selected(page, IDC_FONT_FACE));
    Press(IDC_APPLY);
    EXPECT_EQ(lacking, Settings.Language);
    EXPECT_STREQ("Arial", Settings.FontName);
    LOGFONTA made = {};
    GetObjectA(DisplayState.LyricFont, sizeof made, &made);
    EXPECT_EQ(CharsetTable[lacking].CharSet, made.lfCharSet);
    EXPECT_STREQ("Arial", made.lfFaceName);
    Press(IDOK);
}

TEST_F(PreferencesTest, AFaceChosenWithNoneSelectedBeforeIsTheFirstOfTheRefilledList) {
    // No face of the settings' name is installed: nothing is selected, and a change of language
    // selects the first face of the new list.
    lstrcpynA(Settings.FontName, "No Such Face At All", sizeof Settings.FontName);
    Open(OpenedBy::Menu);
    HWND page = Page(IDC_LANGUAGE);
    EXPECT_EQ("", Selected(page, IDC_FONT_FACE));
    ChooseFromList(page, IDC_LANGUAGE, 9); // Greek
    std::vector<std::string> greek = Entries(page, IDC_FONT_FACE);
    ASSERT_FALSE(greek.empty());
    EXPECT_EQ(greek.front(), Selected(page, IDC_FONT_FACE));
    Press(IDCANCEL);
}

TEST_F(PreferencesTest, SpinsKeepTheirRangesAndTheLastValidNumberTyped) {
    Open();
    HWND page = Page(IDC_LANGUAGE);
    struct Range {
        int Spin;
        int Low, High;
    };
    for (const Range& range : {Range{IDC_FONT_SIZE_SPIN, 8, 36}, {IDC_LINE_SPACE_SPIN, 0, 999}}) {
        int low = -1, high = -1;
        SendDlgItemMessageA(page, range.Spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                            reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(range.Low, low) << range.Spin;
        EXPECT_EQ(range.High, high) << range.Spin;
    }
    // Each row is typed and applied in turn: a number out of range, not a number or an emptied
    // box leaves the value of the last valid one (at first the one the page was filled with).
    struct Typed {
        const char* Size;
        const char* Space;
        int SizeStored, SpaceStored;
    };
    const Typed rows[] = {{"", "", 14, 1},     {"20", "999", 20, 999}, {"40", "1000", 20, 999},
                          {"7", "x", 20, 999}, {"8", "0", 8, 0},       {"12", "7", 12, 7},
                          {"", "", 12, 7},     {"036", "+5", 36, 5},   {"12 ", "-", 36, 5}};
    for (const Typed& row : rows) {
        TypeInto(page, IDC_FONT_SIZE, row.Size);
        TypeInto(page, IDC_LINE_SPACE, row.Space);
        Press(IDC_APPLY);
        EXPECT_EQ(row.SizeStored, Settings.FontSize) << row.Size;
        EXPECT_EQ(row.SpaceStored, Settings.LineSpace) << row.Space;
    }
    Press(IDCANCEL);
    EXPECT_EQ(36, SavedNumber("FontSize"));
}

TEST_F(PreferencesTest, ApplyRemakesTheLyricFontBrushAndLineHeight) {
    // What the running plug-in drew with so far: both are replaced and released.
    HFONT oldFont = CreateFontA(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HBRUSH oldBrush = CreateSolidBrush(RGB(1, 2, 3));
    DisplayState.LyricFont = oldFont;
    DisplayState.BackgroundBrush = oldBrush;
    Open();
    HWND page = Page(IDC_LANGUAGE);
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_ACTIVE), RGB(255, 0, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_INACTIVE), RGB(0, 255, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_BACKGROUND), RGB(0, 0, 255));
    ChooseFromList(page, IDC_ALIGNMENT, 2);
    ChooseFromList(page, IDC_FONT_FACE, 0);
    std::string face = Selected(page, IDC_FONT_FACE);
    Click(page, IDC_BOLD);
    Click(page, IDC_ITALIC);
    TypeInto(page, IDC_FONT_SIZE, "24");
    TypeInto(page, IDC_LINE_SPACE, "5");
    Press(IDC_APPLY);

    EXPECT_EQ(RGB(255, 0, 0), Settings.Active);
    EXPECT_EQ(RGB(0, 255, 0), Settings.Inactive);
    EXPECT_EQ(RGB(0, 0, 255), Settings.Background);
    EXPECT_EQ(2, Settings.Alignment);
    EXPECT_STREQ(face.c_str(), Settings.FontName);
    EXPECT_EQ(0, Settings.Bold);
    EXPECT_EQ(1, Settings.Italic);
    EXPECT_EQ(24, Settings.FontSize);
    EXPECT_EQ(5, Settings.LineSpace);

    EXPECT_EQ(0u, GetObjectType(oldFont)) << "the old font is released";
    EXPECT_EQ(0u, GetObjectType(oldBrush)) << "the old brush is released";
    LOGFONTA made = {};
    ASSERT_NE(0, GetObjectA(DisplayState.LyricFont, sizeof made, &made));
    EXPECT_EQ(-24, made.lfHeight);
    EXPECT_EQ(0, made.lfWeight);
    EXPECT_EQ(TRUE, made.lfItalic);
    EXPECT_EQ(ANSI_CHARSET, made.lfCharSet);
    EXPECT_STREQ(face.c_str(), made.lfFaceName);
    LOGBRUSH brush = {};
    ASSERT_NE(0, GetObjectA(DisplayState.BackgroundBrush, sizeof brush, &brush));
    EXPECT_EQ(RGB(0, 0, 255), brush.lbColor);

    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, DisplayState.LyricFont);
    int sampleHeight = SampleTextHeight(screen);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(sampleHeight, 0);
    EXPECT_EQ(5 + sampleHeight, LineHeight);
    EXPECT_EQ('\0', LastTitle[0]);

    // Bold comes back as weight 700 on the next apply.
    Click(page, IDC_BOLD);
    Press(IDC_APPLY);
    ASSERT_NE(0, GetObjectA(DisplayState.LyricFont, sizeof made, &made));
    EXPECT_EQ(FW_BOLD, made.lfWeight);
    Press(IDOK);
    EXPECT_EQ(RGB(255, 0, 0), static_cast<COLORREF>(SavedNumber("Active")));
}

// Configure while the plug-in is not running: the player unloads the module afterwards, so
// whatever the applies made must be gone when configure returns, however the dialog closed.
TEST_F(PreferencesTest, ConfigureWhileStoppedLeavesNoFontOrBrushBehind) {
    for (int closeWith : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(closeWith == IDOK ? "OK" : "Cancel");
        Open();
        HWND page = Page(IDC_LANGUAGE);
        TypeInto(page, IDC_FONT_SIZE, "20");
        Press(IDC_APPLY);
        HGDIOBJ font = DisplayState.LyricFont;
        HGDIOBJ brush = DisplayState.BackgroundBrush;
        ASSERT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(font));
        ASSERT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush));
        Press(IDC_APPLY); // a second apply replaces, and releases, the first one's objects
        EXPECT_TRUE(GetObjectType(font) == 0 || font == DisplayState.LyricFont);
        font = DisplayState.LyricFont;
        brush = DisplayState.BackgroundBrush;
        Press(closeWith);
        EXPECT_EQ(nullptr, DisplayState.LyricFont);
        EXPECT_EQ(nullptr, DisplayState.BackgroundBrush);
        EXPECT_EQ(0u, GetObjectType(font));
        EXPECT_EQ(0u, GetObjectType(brush));
        EXPECT_EQ(20, SavedNumber("FontSize")) << "the applied settings are still saved";
    }
}

namespace {

// Where the preview's two words left ink, in the pane's client coordinates.
struct Ink {
    int Left = INT_MAX, Right = -1, Top = INT_MAX, Bottom = -1;
    void Add(int x, int y) {
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Top = std::min(Top, y);
        Bottom = std::max(Bottom, y);
    }
};

struct PreviewInk {
    Ink Active, Inactive;
    int Strays = 0; // pixels of neither word's colour nor the background
    int InnerWidth = 0;
    int InnerHeight = 0;
};

// Repaints the pane and reads it back. Red words on blue blend only red and blue, green words
// only green and blue, so each ink pixel says which word it belongs to.
PreviewInk ReadPreview(HWND pane) {
    UpdateWindow(pane);
    int width = 0, height = 0;
    std::vector<DWORD> pixels = ReadWindowPixels(pane, &width, &height);

    PreviewInk ink;
    ink.InnerWidth = width - 4;
    ink.InnerHeight = height - 4;
    for (int y = 2; y < height - 2; ++y) {
        for (int x = 2; x < width - 2; ++x) {
            DWORD pixel = pixels[y * width + x];
            int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF;
            if (pixel == 0x0000FF) {
                continue;
            }
            if (red > 0 && green == 0) {
                ink.Active.Add(x, y);
            } else if (green > 0 && red == 0) {
                ink.Inactive.Add(x, y);
            } else {
                ++ink.Strays;
            }
        }
    }
    return ink;
}

} // namespace

TEST_F(PreferencesTest, PreviewDrawsBothWordsInTheChosenColoursAndAlignment) {
    Open();
    HWND page = Page(IDC_LANGUAGE);
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_ACTIVE), RGB(255, 0, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_INACTIVE), RGB(0, 255, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_BACKGROUND), RGB(0, 0, 255));
    HWND pane = GetDlgItem(page, IDC_PREVIEW);

    for (int align = 0; align < 3; ++align) {
        ChooseFromList(page, IDC_ALIGNMENT, align);
        PreviewInk ink = ReadPreview(pane);
        SCOPED_TRACE(align);
        ASSERT_GE(ink.Active.Right, 0) << "no active word drawn";
        ASSERT_GE(ink.Inactive.Right, 0) << "no inactive word drawn";
        EXPECT_EQ(0, ink.Strays);
        EXPECT_LT(ink.Active.Bottom, ink.Inactive.Top) << "Active is the upper line";
        int innerLeft = 2, innerRight = 2 + ink.InnerWidth; // the inner area's right edge
        switch (align) {
        case 0: // both start 3 pixels in, give or take the glyphs' side bearings
            for (const Ink& word : {ink.Active, ink.Inactive}) {
                EXPECT_GE(word.Left, innerLeft + 3);
                EXPECT_LE(word.Left, innerLeft + 5);
            }
            break;
        case 1:
            for (const Ink& word : {ink.Active, ink.Inactive}) {
                EXPECT_NEAR(innerLeft + ink.InnerWidth / 2, (word.Left + word.Right) / 2, 2);
            }
            break;
        case 2: // both end in "e", so their ink ends in the same column, 3 pixels in
            EXPECT_EQ(ink.Active.Right, ink.Inactive.Right);
            EXPECT_LT(ink.Active.Right, innerRight - 3);
            EXPECT_GE(ink.Active.Right, innerRight - 5);
            break;
        }
    }
    EXPECT_EQ(0x00FFFF00u, Settings.Active) << "the preview applies nothing";
    Press(IDCANCEL);
}

// With a line pitch of more than half the pane the two lines cannot be centred: the first one
// starts at the inner top edge, exactly where the centred one stood higher by the centring gap.
TEST_F(PreferencesTest, APreviewTooLowForTwoLinesStartsAtItsTopEdge) {
    Open();
    HWND page = Page(IDC_LANGUAGE);
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_ACTIVE), RGB(255, 0, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_INACTIVE), RGB(0, 255, 0));
    SetSwatchColour(GetDlgItem(page, IDC_SWATCH_BACKGROUND), RGB(0, 0, 255));
    HWND pane = GetDlgItem(page, IDC_PREVIEW);

    // The sample height in the font the preview makes from the page's controls.
    std::string face = Selected(page, IDC_FONT_FACE);
    HFONT font =
        CreateLyricFont(SettingsFontRequest(CharsetTable[Settings.Language].CharSet, face.c_str()));
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE extent = {};
    extent.cy = SampleTextHeight(screen);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);

    TypeInto(page, IDC_LINE_SPACE, "0");
    PreviewInk centred = ReadPreview(pane);
    ASSERT_GT(centred.InnerHeight, 2 * extent.cy) << "the pane must hold two lines unspaced";
    ASSERT_GE(centred.Active.Right, 0) << "no active word drawn";
    int gap = (centred.InnerHeight - 2 * extent.cy) / 2;
    ASSERT_GT(gap, 0);

    TypeInto(page, IDC_LINE_SPACE, std::to_string(centred.InnerHeight).c_str());
    PreviewInk tooLow = ReadPreview(pane);
    ASSERT_GE(tooLow.Active.Right, 0) << "no active word drawn";
    EXPECT_EQ(centred.Active.Top - gap, tooLow.Active.Top);
    EXPECT_EQ(0, tooLow.Strays);
    Press(IDCANCEL);
}
