#include "settings/preferences.h"
#include <commctrl.h>
#include "display/drawing.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences_pages.h"
#include "settings/settings_file.h"
#include "settings/sharing.h"

namespace {

struct PageKind {
    const char* TabText;
    int TemplateId;
    DLGPROC Procedure;
};

const PageKind PageKinds[PreferencesPageCount] = {
    {"General", IDD_PAGE_GENERAL, GeneralPageProc},
    {"Lyrics Path", IDD_PAGE_LYRICS_PATH, LyricsPathPageProc},
    {"More", IDD_PAGE_MORE, MorePageProc},
    {"About", IDD_PAGE_ABOUT, AboutPageProc},
};

PreferencesFrame* FrameOf(HWND dialog) {
    return reinterpret_cast<PreferencesFrame*>(GetWindowLongA(dialog, GWL_USERDATA));
}

// Detaches the record before freeing it, so every later message finds none: whichever of
// OK, Cancel or the window's destruction comes first releases it, and only that one.
void ReleaseFrame(HWND dialog) {
    PreferencesFrame* frame = FrameOf(dialog);
    if (frame == nullptr) {
        return;
    }
    SetWindowLongA(dialog, GWL_USERDATA, 0);
    LocalFree(frame);
}

void MoveButton(HWND dialog, int id, int x, int y) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR OnFrameNotify(HWND dialog, const NMHDR* header) {
    if (header != nullptr && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        ShowSelectedPage(dialog);
    }
    return TRUE;
}

INT_PTR OnFrameCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        ApplyAllPages(dialog, true);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        // The pages are child windows of the dialog and go with it.
        EndDialog(dialog, 0);
        ReleaseFrame(dialog);
        return TRUE;
    case IDC_APPLY:
        ApplyAllPages(dialog, false);
        return TRUE;
    default:
        return FALSE;
    }
}

// Both openers end the same way when the dialog could not be made.
void ReportDialogFailure() {
    MessageBoxA(nullptr, "Error creating DialogBox!", "blah", MB_OK);
}

// The apply command to every page, in tab order; each copies its controls into Settings.
void SendApplyToPages(void* frame, bool) {
    for (HWND page : static_cast<PreferencesFrame*>(frame)->Pages) {
        if (page != nullptr) {
            SendMessageA(page, WM_COMMAND, PageApplyCommand, 0);
        }
    }
}

void LoadGeneralSettings(void* module, bool) {
    LoadSettings(static_cast<PluginModule*>(module), false);
}

// The end of configure: the general settings into the file, and when no run owns the drawing
// objects, nothing of what the dialog's applies made is left behind.
void SaveGeneralSettings(void* module, bool running) {
    SaveSettings(static_cast<PluginModule*>(module), false);
    if (!running) {
        ReleaseDrawingObjects();
    }
}

} // namespace

HWND CreatePage(HWND dialog, int templateId, DLGPROC pageProcedure) {
    HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    HGLOBAL loaded = found != nullptr ? LoadResource(ModuleInstance, found) : nullptr;
    const void* dialogTemplate = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (dialogTemplate == nullptr) {
        // A missing page leaves its slot empty: the frame lays out, shows and applies the
        // pages that exist and skips the empty slot.
        return nullptr;
    }
    HWND page = CreateDialogIndirectParamA(
        ModuleInstance, static_cast<LPCDLGTEMPLATEA>(dialogTemplate), dialog, pageProcedure, 0);
    if (page != nullptr) {
        ShowWindow(page, SW_HIDE);
    }
    return page;
}

void BuildPreferencesFrame(HWND dialog) {
    LONG baseUnits = GetDialogBaseUnits();
    int ux = LOWORD(baseUnits) / 4;
    int uy = HIWORD(baseUnits) / 8;

    PreferencesFrame* frame =
        static_cast<PreferencesFrame*>(LocalAlloc(LPTR, sizeof(PreferencesFrame)));
    if (frame == nullptr) {
        return; // no record: every handler finds none and the dialog stays as its template
    }
    SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG>(frame));

    InitCommonControls();
    frame->TabControl =
        CreateWindowExA(0, "SysTabControl32", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                        100, 100, dialog, nullptr, ModuleInstance, nullptr);
    SendMessageA(frame->TabControl, WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    for (int i = 0; i < PreferencesPageCount; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.iImage = -1;
        item.pszText = const_cast<char*>(PageKinds[i].TabText);
        SendMessageA(frame->TabControl, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    for (int i = 0; i < PreferencesPageCount; ++i) {
        frame->Pages[i] = CreatePage(dialog, PageKinds[i].TemplateId, PageKinds[i].Procedure);
    }

    // The display area must hold the largest page.
    RECT r = {0, 0, 0, 0};
    for (HWND page : frame->Pages) {
        RECT client;
        if (page != nullptr && GetClientRect(page, &client)) {
            if (client.right > r.right) {
                r.right = client.right;
            }
            if (client.bottom > r.bottom) {
                r.bottom = client.bottom;
            }
        }
    }
    SendMessageA(frame->TabControl, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    OffsetRect(&r, ux - r.left, uy - r.top);
    frame->PageRect = r;
    SendMessageA(frame->TabControl, TCM_ADJUSTRECT, FALSE,
                 reinterpret_cast<LPARAM>(&frame->PageRect));
    SetWindowPos(frame->TabControl, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER);

    // The three buttons right-aligned under the tab control: OK, Cancel, Apply...
    RECT okRect = {0, 0, 0, 0};
    GetWindowRect(GetDlgItem(dialog, IDOK), &okRect);
    int w = okRect.right - okRect.left;
    int h = okRect.bottom - okRect.top;
    int row = r.bottom + uy;
    MoveButton(dialog, IDC_APPLY, r.right - w, row);
    MoveButton(dialog, IDCANCEL, r.right - 2 * w - ux - 2, row);
    MoveButton(dialog, IDOK, r.right - 3 * w - 2 * ux - 4, row);

    // The right margin is the vertical unit, as the dialog has always been laid out.
    int width = r.right + uy + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    int height = r.bottom + uy + h + uy + GetSystemMetrics(SM_CYCAPTION) +
                 2 * GetSystemMetrics(SM_CYDLGFRAME);
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);

    ShowSelectedPage(dialog);
}

void ShowSelectedPage(HWND dialog) {
    PreferencesFrame* frame = FrameOf(dialog);
    if (frame == nullptr) {
        return;
    }
    int i = static_cast<int>(SendMessageA(frame->TabControl, TCM_GETCURSEL, 0, 0));
    if (i < 0 || i >= PreferencesPageCount || frame->Pages[i] == nullptr) {
        return; // no tab selected, or a page that could not be made: the shown page stays
    }
    if (frame->ShownPage != nullptr) {
        ShowWindow(frame->ShownPage, SW_HIDE);
    }
    SetWindowPos(frame->Pages[i], HWND_TOP, frame->PageRect.left, frame->PageRect.top, 0, 0,
                 SWP_NOSIZE);
    ShowWindow(frame->Pages[i], SW_SHOW);
    frame->ShownPage = frame->Pages[i];
}

void ApplyAllPages(HWND dialog, bool close) {
    PreferencesFrame* frame = FrameOf(dialog);
    if (frame == nullptr) {
        return;
    }
    // All pages apply as one change: a lookup or a frame of the run sees all of it or none.
    ChangeSettings(SendApplyToPages, frame);
    // Not a sent message: safe whichever thread owns the lyric window.
    if (DisplayState.LyricWindow != nullptr) {
        InvalidateRect(DisplayState.LyricWindow, nullptr, TRUE);
    }
    if (close) {
        for (HWND page : frame->Pages) {
            if (page != nullptr) {
                DestroyWindow(page);
            }
        }
        ReleaseFrame(dialog);
    }
}

INT_PTR CALLBACK PreferencesFrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        BuildPreferencesFrame(dialog);
        return TRUE;
    case WM_NOTIFY:
        return OnFrameNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
        return OnFrameCommand(dialog, LOWORD(wParam));
    case WM_DESTROY:
        // Closed neither by OK nor by Cancel (its owner went away): the record still goes.
        ReleaseFrame(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void ConfigureModule(PluginModule* module) {
    if (module == nullptr) {
        return;
    }
    ChangeSettings(LoadGeneralSettings, module);
    ModuleInstance = module->ModuleInstance;
    INT_PTR result = DialogBoxParamA(module->ModuleInstance, MAKEINTRESOURCEA(IDD_PREFERENCES),
                                     module->HostWindow, PreferencesFrameProc, 0);
    if (result == -1) {
        ReportDialogFailure();
        return;
    }
    ChangeSettings(SaveGeneralSettings, module);
}

void RunPreferencesFromMenu(HWND lyricWindow) {
    PluginModule* module =
        reinterpret_cast<PluginModule*>(GetWindowLongA(lyricWindow, GWL_USERDATA));
    if (module == nullptr) {
        return; // a window without its module has no settings file to save into
    }
    INT_PTR result = DialogBoxParamA(module->ModuleInstance, MAKEINTRESOURCEA(IDD_PREFERENCES),
                                     lyricWindow, PreferencesFrameProc, 0);
    if (result == -1) {
        ReportDialogFailure();
        return;
    }
    InvalidateRect(lyricWindow, nullptr, TRUE);
    SaveSettings(module, true);
}
