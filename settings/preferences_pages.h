// What the preferences frame and its pages share: the frame's record, the page procedures and
// the page operations that tests drive directly. Not for use outside the dialog and its tests.
#pragma once
#include <windows.h>

const int PreferencesPageCount = 4;

// One per open dialog, attached to it with GWL_USERDATA. Allocated zero-filled by
// BuildPreferencesFrame; released exactly once, when the dialog closes (OK, Cancel, or the
// dialog being destroyed otherwise).
struct PreferencesFrame {
    HWND TabControl;
    HWND ShownPage; // null until the first page is shown
    RECT PageRect;  // the tab control's display area, in the dialog's client coordinates
    HWND Pages[PreferencesPageCount]; // General, Lyrics Path, More, About (tab order)
};

INT_PTR CALLBACK PreferencesFrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void BuildPreferencesFrame(HWND dialog);
HWND CreatePage(HWND dialog, int templateId, DLGPROC pageProcedure);
void ShowSelectedPage(HWND dialog);
void ApplyAllPages(HWND dialog, bool close);

// The apply command every page receives, in tab order: WM_COMMAND, wParam 1, lParam 0.
const WPARAM PageApplyCommand = 1;

// General page.
INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
extern COLORREF CustomColors[16]; // the colour picker's custom row; lives as long as the module
extern HWND PreviewWindow;        // the General page's preview pane while the page exists
void FillGeneralPage(HWND page);
void EnumerateFaces(HWND faceList, int row);
void RefillFaceList(HWND page);
void ApplyGeneralPage(HWND page);
// What a colour chosen in the picker does: the swatch holds it, and the swatch and the
// preview repaint. Safe from any thread of the process.
void SetSwatchColour(HWND swatch, COLORREF colour);
COLORREF SwatchColour(HWND swatch);

// Lyrics Path page.
INT_PTR CALLBACK LyricsPathPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void FillLyricsPathPage(HWND page);
void EnableCustomPathControls(HWND page, bool ticked);
void BrowseLyricsFolder(HWND page);
// What a folder chosen in the picker does: its path replaces the folder box's text as it is.
void SetChosenLyricsFolder(HWND page, const char* path);
void ApplyLyricsPathPage(HWND page);

// More page.
INT_PTR CALLBACK MorePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void FillMorePage(HWND page);
void ApplyMorePage(HWND page);

// About page: shows its template and handles nothing.
INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the pages.
bool IsBoxTicked(HWND page, int id);
void TickBox(HWND page, int id, int flag); // ticked when flag is not 0
// Gives the spin its range and the low 16 bits of `position`, which its buddy box then shows.
void InitialiseSpin(HWND page, int spinId, int low, int high, int position);
// Records the number in the spin's buddy box as its last valid position when it is one. Pages
// call it whenever the box may have changed: the spin's arrows (WM_VSCROLL) and the box's own
// EN_CHANGE, so a number reached by the arrows survives a later emptied or out-of-range box.
void NoteSpinChange(HWND spin);
// A spin control's position: the number in its buddy box when that is a whole number in the
// spin's range, otherwise the last valid position the spin held.
int SpinPosition(HWND page, int spinId);
// The General page's framed panes: a sunken edge around the pane's client area and `fill`
// inside it. Returns the inside, 2 pixels in from every side.
RECT PaintSunkenFrame(HDC dc, HWND pane, HBRUSH fill);
