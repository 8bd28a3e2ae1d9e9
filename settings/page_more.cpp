// The More page: how the lyric window behaves.
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/preferences_pages.h"
#include "settings/settings.h"

namespace {

// Carries the window's behaviour flags between Settings and the tick boxes through one table that
// both the fill and the apply walk, so a new row is loaded and stored without further code. A tick
// changes no setting until the frame sends PageApplyCommand.
struct BehaviourBox {
    int Id;
    int SettingsRecord::*Flag;
};

const BehaviourBox BehaviourBoxes[] = {
    {IDC_HIDE_NO_LYRIC, &SettingsRecord::HideNoLyric},
    {IDC_AUTO_MINIMIZE, &SettingsRecord::AutoMinimize},
    {IDC_AUTO_FIT, &SettingsRecord::AutoFitToText},
    {IDC_CENTER_H, &SettingsRecord::CenterH},
    {IDC_CENTER_V, &SettingsRecord::CenterV},
};

} // namespace

void FillMorePage(HWND page) {
    for (const BehaviourBox& box : BehaviourBoxes) {
        TickBox(page, box.Id, Settings.*box.Flag);
    }
}

void ApplyMorePage(HWND page) {
    for (const BehaviourBox& box : BehaviourBoxes) {
        Settings.*box.Flag = IsBoxTicked(page, box.Id) ? 1 : 0;
    }
    // Emptied after the flags are stored, so the reload this asks for works with the new values.
    LastTitle[0] = '\0';
}

INT_PTR CALLBACK MorePageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillMorePage(page);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != PageApplyCommand) {
            return FALSE; // the boxes tick themselves; nothing else to do until apply
        }
        ApplyMorePage(page);
        return TRUE;
    default:
        return FALSE;
    }
}
