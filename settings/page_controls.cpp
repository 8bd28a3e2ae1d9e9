// The controls every preferences page works the same way: tick boxes, number boxes with their
// spins, and the sunken frame the General page paints its swatches and preview in.
#include "settings/preferences_pages.h"
#include <commctrl.h>
#include "plugin/clamp.h"

namespace {
// Longer than any number a spin's range holds; a longer text is not a number in range.
const int NumberTextSize = 16;

// The whole number that `text` spells (an optional sign, then decimal digits and nothing
// else); false for anything else, the empty text included.
bool ReadWholeNumber(const char* text, long long* value) {
    int i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    if (text[i] == '\0') {
        return false;
    }
    long long number = 0;
    for (; text[i] != '\0'; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        number = number * 10 + (text[i] - '0'); // at most 15 digits: no overflow
    }
    *value = negative ? -number : number;
    return true;
}

// The number in the spin's buddy box when it is a whole number within the spin's range.
bool NumberInBox(HWND spin, int* value) {
    HWND box = reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0));
    if (box == nullptr || GetWindowTextLengthA(box) >= NumberTextSize) {
        return false;
    }
    char text[NumberTextSize] = {};
    GetWindowTextA(box, text, NumberTextSize);
    text[NumberTextSize - 1] = '\0';
    long long number = 0;
    if (!ReadWholeNumber(text, &number)) {
        return false;
    }
    int low = 0;
    int high = 0;
    SendMessageA(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    if (low > high) {
        int swap = low;
        low = high;
        high = swap;
    }
    if (number < low || number > high) {
        return false;
    }
    *value = ClampToInt(number, low, high);
    return true;
}

// The last valid position is kept as the spin's window data, where the page can always read
// it back: the control itself reads an emptied box as 0 on some platforms and forgets it.
void RememberPosition(HWND spin, int position) {
    SetWindowLongPtrA(spin, GWLP_USERDATA, static_cast<LONG_PTR>(position));
}
} // namespace

bool IsBoxTicked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void TickBox(HWND page, int id, int flag) {
    CheckDlgButton(page, id, flag != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void InitialiseSpin(HWND page, int spinId, int low, int high, int position) {
    HWND spin = GetDlgItem(page, spinId);
    SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(high, low));
    SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(LOWORD(position), 0));
    // What the control holds now: the position it was given, as it took it.
    RememberPosition(spin, static_cast<int>(SendMessageA(spin, UDM_GETPOS32, 0, 0)));
}

void NoteSpinChange(HWND spin) {
    int position = 0;
    if (spin != nullptr && NumberInBox(spin, &position)) {
        RememberPosition(spin, position);
    }
}

int SpinPosition(HWND page, int spinId) {
    HWND spin = GetDlgItem(page, spinId);
    int position = 0;
    if (NumberInBox(spin, &position)) {
        RememberPosition(spin, position);
        return position;
    }
    return static_cast<int>(GetWindowLongPtrA(spin, GWLP_USERDATA));
}

RECT PaintSunkenFrame(HDC dc, HWND pane, HBRUSH fill) {
    RECT inside;
    GetClientRect(pane, &inside);
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT);
    InflateRect(&inside, -2, -2);
    FillRect(dc, &inside, fill);
    return inside;
}
