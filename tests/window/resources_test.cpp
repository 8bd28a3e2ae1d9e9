/*
 * Loads the context menu and the tray icon from the test program's own resources, with no lyric
 * window involved. Flatten walks the loaded menu into two vectors of equal length, one for the
 * rows and one for their texts, and the test compares both with ExpectedMenu index by index.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "resources/resource.h"

namespace {
// Serves the expected table and the rows found alike. Rows that were found leave Text null, and
// their strings stand at the same index in a vector of their own.
struct MenuRow {
    int Depth;        // 0: an item of the context menu, 1: an item of one of its submenus
    const char* Text; // nullptr for a separator
    UINT Id;          // 0 for separators and submenus
    bool Submenu;
};

// The context menu as the user sees it, top to bottom, submenus opened in place.
const MenuRow ExpectedMenu[] = {
    {0, "&Preferences", IDM_PREFERENCES, false},
    {0, nullptr, 0, false},
    {0, "&Border", IDM_BORDER, false},
    {0, "&Always On Top", IDM_ALWAYS_ON_TOP, false},
    {0, "&Transparent", IDM_TRANSPARENT, false},
    {0, nullptr, 0, false},
    {0, "&Scroll", 0, true},
    {1, "&Horizontally", IDM_SCROLL_HORIZONTAL, false},
    {1, "&Vertically", IDM_SCROLL_VERTICAL, false},
    {0, "&View", 0, true},
    {1, "&Normal", IDM_VIEW_NORMAL, false},
    {1, "Full Screen", IDM_VIEW_FULLSCREEN, false},
    {0, "&Refresh", IDM_REFRESH, false},
    {0, nullptr, 0, false},
    {0, "&Close\t(Esc)", IDM_CLOSE, false},
};

// Goes depth first: a submenu's own row comes before its items, as on the screen. Scroll is row 6
// at depth 0, its two items are rows 7 and 8 at depth 1, and View follows as row 9. The function
// returns void because ASSERT_TRUE needs that; a failure there leaves only the current level.
void Flatten(HMENU menu, int depth, std::vector<MenuRow>& rows, std::vector<std::string>& texts) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        bool separator = (info.fType & MFT_SEPARATOR) != 0;
        // One text is pushed for each row, separators included, or the two vectors would drift
        // apart.
        texts.push_back(separator ? "" : text);
        // Text stays null because the buffer above lasts only for this pass. A submenu is no
        // command, so its id is written as 0 to match the table.
        rows.push_back({depth, nullptr, info.hSubMenu ? 0u : info.wID, info.hSubMenu != nullptr});
        if (info.hSubMenu) {
            Flatten(info.hSubMenu, depth + 1, rows, texts);
        }
    }
}
} // namespace

TEST(WindowResources, ContextMenuHasEveryItemInOrder) {
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_CONTEXT));
    ASSERT_NE(nullptr, bar);
    // The resource is a bar with a single item, and the context menu is that item's submenu.
    ASSERT_EQ(1, GetMenuItemCount(bar));
    char title[16] = "";
    GetMenuStringA(bar, 0, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ("Wuno", title);

    std::vector<MenuRow> rows;
    std::vector<std::string> texts;
    Flatten(GetSubMenu(bar, 0), 0, rows, texts);
    const size_t expected = sizeof ExpectedMenu / sizeof ExpectedMenu[0];
    // Must stop the test on a difference, as the loop below indexes both vectors up to this count.
    ASSERT_EQ(expected, rows.size());
    for (size_t i = 0; i < expected; ++i) {
        const MenuRow& want = ExpectedMenu[i];
        SCOPED_TRACE(want.Text ? want.Text : "separator");
        EXPECT_EQ(want.Depth, rows[i].Depth);
        // A separator's null is turned into an empty string first, since a std::string cannot be
        // compared with a null pointer.
        EXPECT_EQ(want.Text ? want.Text : "", texts[i]);
        EXPECT_EQ(want.Id, rows[i].Id);
        EXPECT_EQ(want.Submenu, rows[i].Submenu);
    }
    // Destroys the submenus along with the bar.
    DestroyMenu(bar);
}

TEST(WindowResources, TrayIconLoadsAtBothSizes) {
    for (int size : {16, 32}) {
        HICON icon = static_cast<HICON>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(size, colour.bmWidth);
        // GetIconInfo hands out copies of both bitmaps, which the caller has to delete besides the
        // icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}
