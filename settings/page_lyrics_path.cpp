// The Lyrics Path page: where lyrics are searched, and the user's lyrics folder.
#include "settings/preferences_pages.h"
#include <shlobj.h>
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

// The controls that follow "Search in custom path :". The spin beside the last-path box is
// left as it is: it keeps working on the box's number even while the box is greyed.
const int CustomPathControls[] = {IDC_LYRIC_DIR, IDC_BROWSE, IDC_LAST_PATH};

// The ID list the picker returns is released through the shell's allocator, which keeps the
// module's imports to the shell itself.
void ReleaseIdList(LPITEMIDLIST list) {
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(list);
        allocator->Release();
    }
}

void OnLyricsPathCommand(HWND page, int id, int notification) {
    switch (id) {
    case PageApplyCommand:
        ApplyLyricsPathPage(page);
        break;
    case IDC_BROWSE:
        BrowseLyricsFolder(page);
        break;
    case IDC_CUSTOM_PATH:
        if (notification == BN_CLICKED) {
            EnableCustomPathControls(page, IsBoxTicked(page, IDC_CUSTOM_PATH));
        }
        break;
    case IDC_LAST_PATH:
        if (notification == EN_CHANGE) {
            NoteSpinChange(GetDlgItem(page, IDC_LAST_PATH_SPIN)); // typed, or the arrows' number
        }
        break;
    default:
        break;
    }
}

} // namespace

void EnableCustomPathControls(HWND page, bool ticked) {
    for (int id : CustomPathControls) {
        EnableWindow(GetDlgItem(page, id), ticked ? TRUE : FALSE);
    }
}

void FillLyricsPathPage(HWND page) {
    TickBox(page, IDC_WITHIN_MP3, Settings.WithinMP3);
    TickBox(page, IDC_SAME_DIR, Settings.SameDir);
    TickBox(page, IDC_CUSTOM_PATH, Settings.CustomPathEnabled);
    SetDlgItemTextA(page, IDC_LYRIC_DIR, Settings.LyricDir);
    EnableCustomPathControls(page, Settings.CustomPathEnabled != 0);
    SetDlgItemInt(page, IDC_LAST_PATH, static_cast<UINT>(Settings.MP3LastPath), TRUE);
    InitialiseSpin(page, IDC_LAST_PATH_SPIN, 0, 16, Settings.MP3LastPath);
}

void SetChosenLyricsFolder(HWND page, const char* path) {
    SetDlgItemTextA(page, IDC_LYRIC_DIR, path);
}

void BrowseLyricsFolder(HWND page) {
    char displayName[MAX_PATH];
    BROWSEINFOA browse = {};
    browse.hwndOwner = page;
    browse.pidlRoot = nullptr; // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "Select your lyrics folder...";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (chosen == nullptr) {
        return; // cancelled: the folder box keeps its text
    }
    char path[MAX_PATH];
    if (SHGetPathFromIDListA(chosen, path)) {
        SetChosenLyricsFolder(page, path);
    }
    ReleaseIdList(chosen);
}

void ApplyLyricsPathPage(HWND page) {
    // Read whole before it replaces the setting, so a lookup running meanwhile on the vis thread
    // never meets a half-written folder; the field's last byte stays the terminator.
    char folder[sizeof Settings.LyricDir];
    GetDlgItemTextA(page, IDC_LYRIC_DIR, folder, sizeof folder);
    folder[sizeof folder - 1] = '\0';
    lstrcpynA(Settings.LyricDir, folder, sizeof Settings.LyricDir);
    Settings.MP3LastPath = SpinPosition(page, IDC_LAST_PATH_SPIN);
    Settings.WithinMP3 = IsBoxTicked(page, IDC_WITHIN_MP3) ? 1 : 0;
    Settings.SameDir = IsBoxTicked(page, IDC_SAME_DIR) ? 1 : 0;
    Settings.CustomPathEnabled = IsBoxTicked(page, IDC_CUSTOM_PATH) ? 1 : 0;
    LastTitle[0] = '\0';
}

INT_PTR CALLBACK LyricsPathPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillLyricsPathPage(page);
        return TRUE;
    case WM_COMMAND:
        OnLyricsPathCommand(page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
