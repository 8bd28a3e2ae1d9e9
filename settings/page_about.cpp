// The About page: its template shows the product line and picture; it has nothing to apply.
#include "settings/preferences_pages.h"

// Every message, the frame's apply command included, is left to the dialog manager.
INT_PTR CALLBACK AboutPageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
