// The General page: language, font, colours, alignment and line space, with a live preview.
#include "settings/preferences_pages.h"
#include <commctrl.h>
#include <commdlg.h>
#include "display/drawing.h"
#include "plugin/state.h"
#include "resources/resource.h"
#include "settings/settings.h"

// Loads the page's controls from Settings, redraws a preview as the user edits, and writes the
// controls back to Settings when the frame sends PageApplyCommand. Until then an edit lives in the
// controls alone: a swatch keeps its colour in its window's user data, and the numbers go through
// the spin helpers. Each edit merely invalidates the preview, whose paint then reads the controls
// afresh. Applying builds the new drawing objects first, swaps them in together with the settings,
// and asks for a reload last.
COLORREF CustomColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Null from the start of FillGeneralPage until the new preview control is hooked up. Filling the
// font size box already raises EN_CHANGE, and RepaintPreview must not then reach for the window of
// an earlier dialog.
HWND PreviewWindow;

namespace {

// OnSwatchClick passes sizeof as lStructSize, which the picker checks; nine 4-byte fields make 36
// in a 32-bit build, so changed packing is caught here.
static_assert(sizeof(void*) != 4 || sizeof(CHOOSECOLORA) == 36, "colour picker record");

// The row is also the value stored in Settings.Alignment and the index into TextAlignTable, and
// ComposePreview tests for 1 and 2, so the order is fixed.
const char* const AlignmentNames[TextAlignCount] = {"Left", "Center", "Right"};

struct SwatchBinding {
    int Id;
    COLORREF SettingsRecord::*Colour;
};

// Only FillGeneralPage walks this table. ReadPreviewChoices and ApplyGeneralPage name each swatch
// themselves, so a further colour has to be added there too.
const SwatchBinding Swatches[] = {
    {IDC_SWATCH_ACTIVE, &SettingsRecord::Active},
    {IDC_SWATCH_INACTIVE, &SettingsRecord::Inactive},
    {IDC_SWATCH_BACKGROUND, &SettingsRecord::Background},
};

// Marks the pane for a later WM_PAINT, so several changes in a row can end in a single redraw.
void RepaintPreview() {
    if (PreviewWindow != nullptr) {
        InvalidateRect(PreviewWindow, nullptr, TRUE);
    }
}

// The text of the combo box's selected entry into `out` (`size` bytes). False, and `out`
// empty, when nothing is selected or the entry would not fit.
bool SelectedEntryText(HWND combo, char* out, int size) {
    out[0] = '\0';
    LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return false;
    }
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    // The length leaves out the terminator, so an equal length is already too long: a 32-byte
    // buffer takes 31 characters and refuses 32.
    if (length == CB_ERR || length >= size) {
        return false;
    }
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(out));
    return true;
}

// The combo box's selected index when it is one of `count` rows, else `fallback`.
int SelectedRow(HWND page, int comboId, int count, int fallback) {
    // With no selection the answer is CB_ERR, which is -1, so the range test covers that case as
    // well.
    LRESULT index = SendDlgItemMessageA(page, comboId, CB_GETCURSEL, 0, 0);
    return (index >= 0 && index < count) ? static_cast<int>(index) : fallback;
}

int CALLBACK AddTrueTypeFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType,
                             LPARAM faceList) {
    // Returning 1 carries the enumeration on, so other kinds of font are skipped without ending
    // it.
    if ((fontType & TRUETYPE_FONTTYPE) == 0) {
        return 1;
    }
    LRESULT added = SendMessageA(reinterpret_cast<HWND>(faceList), CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(font->lfFaceName));
    // Returning 0 ends the enumeration once the box can take no more names.
    return (added == CB_ERR || added == CB_ERRSPACE) ? 0 : 1;
}

// ---------------------------------------------------------------- colour swatches

LRESULT OnSwatchPaint(HWND swatch) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(swatch, &paint);
    HBRUSH brush = CreateSolidBrush(SwatchColour(swatch));
    PaintSunkenFrame(dc, swatch, brush);
    DeleteObject(brush);
    EndPaint(swatch, &paint);
    return 0;
}

// Taken on release, as a button does.
LRESULT OnSwatchClick(HWND swatch) {
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = GetParent(swatch);
    choice.rgbResult = SwatchColour(swatch);
    // The picker writes the user's custom colours back into this array, so they are offered again
    // at the next click for as long as the module stays loaded.
    choice.lpCustColors = CustomColors;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancelling returns FALSE, and the swatch is then given the colour it already has.
    COLORREF colour = ChooseColorA(&choice) == TRUE ? choice.rgbResult : SwatchColour(swatch);
    SetSwatchColour(swatch, colour);
    return 0;
}

// Every message but these goes to the default procedure rather than the static control's,
// so the swatch takes mouse clicks instead of passing them through to the page.
LRESULT CALLBACK ColorSwatchProc(HWND swatch, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        return OnSwatchPaint(swatch);
    case WM_LBUTTONUP:
        return OnSwatchClick(swatch);
    default:
        return DefWindowProcA(swatch, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- preview

// What the preview draws: the page's controls as they stand, not Settings.
struct PreviewChoices {
    int Row;
    char Face[LF_FACESIZE];
    int Align;
    int Space;
    int Size;
    bool Bold;
    bool Italic;
    COLORREF Active;
    COLORREF Inactive;
    COLORREF Background;
};

void ReadPreviewChoices(HWND page, PreviewChoices* choices) {
    choices->Row = SelectedRow(page, IDC_LANGUAGE, CharsetCount, 0);
    // With no face selected Face is empty and the preview uses it so, whereas ApplyGeneralPage
    // falls back on the saved name.
    SelectedEntryText(GetDlgItem(page, IDC_FONT_FACE), choices->Face, sizeof choices->Face);
    choices->Align = SelectedRow(page, IDC_ALIGNMENT, TextAlignCount, 0);
    choices->Space = SpinPosition(page, IDC_LINE_SPACE_SPIN);
    choices->Size = SpinPosition(page, IDC_FONT_SIZE_SPIN);
    choices->Bold = IsBoxTicked(page, IDC_BOLD);
    choices->Italic = IsBoxTicked(page, IDC_ITALIC);
    choices->Active = SwatchColour(GetDlgItem(page, IDC_SWATCH_ACTIVE));
    choices->Inactive = SwatchColour(GetDlgItem(page, IDC_SWATCH_INACTIVE));
    choices->Background = SwatchColour(GetDlgItem(page, IDC_SWATCH_BACKGROUND));
}

// Draws the two sample lines into the off-screen `dc` of `width` x `height` pixels.
void ComposePreview(HDC dc, int width, int height, const PreviewChoices& choices) {
    HFONT font = MakeLyricFont({choices.Size, choices.Bold, choices.Italic,
                                CharsetTable[choices.Row].CharSet, choices.Face});
    HGDIOBJ previousFont = SelectObject(dc, font);
    // The font has to be in the DC already, because the height is measured with whatever is
    // selected there.
    int pitch = choices.Space + SampleTextHeight(dc);
    // Centres the pair of lines: height 60 and pitch 20 give top 10, with the lines at 10 and 30.
    // If two pitches do not fit, drawing starts at 0 so the first line stays visible.
    int top = height > 2 * pitch ? (height - 2 * pitch) / 2 : 0;
    int x = 3;
    // x is the point the text is aligned on: its left edge, its middle or its right edge. It must
    // agree with the SetTextAlign mode below, or the text would run out of the pane.
    if (choices.Align == 1) {
        x = width / 2;
    } else if (choices.Align == 2) {
        x = width - 3;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TextAlignTable[choices.Align]);
    SetTextColor(dc, choices.Active);
    TextOutA(dc, x, top, "Active", 6);
    SetTextColor(dc, choices.Inactive);
    TextOutA(dc, x, top + pitch, "Inactive", 8);
    // A font still selected into a DC cannot be deleted, so the previous one goes back first.
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

LRESULT OnPreviewPaint(HWND pane) {
    PreviewChoices choices = {};
    ReadPreviewChoices(GetParent(pane), &choices);

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(pane, &paint);
    HBRUSH background = CreateSolidBrush(choices.Background);
    RECT r = PaintSunkenFrame(dc, pane, background);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // The frame takes 2 pixels from each side: a 100 by 60 pane leaves 96 by 56, and one 4 pixels
    // wide leaves nothing to compose.
    if (width > 0 && height > 0) {
        // Composed off-screen and copied in one step, so the pane never shows a half frame.
        HDC memory = CreateCompatibleDC(dc);
        // Made from the window's DC, since a new memory DC holds a monochrome bitmap and one
        // compatible with it would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
        RECT whole = {0, 0, width, height};
        FillRect(memory, &whole, background);
        ComposePreview(memory, width, height, choices);
        BitBlt(dc, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    DeleteObject(background);
    EndPaint(pane, &paint);
    return 0;
}

LRESULT CALLBACK PreviewProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        return OnPreviewPaint(pane);
    default:
        return DefWindowProcA(pane, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- page procedure

void OnGeneralPageCommand(HWND page, int id, int notification) {
    switch (id) {
    case IDC_ALIGNMENT:
    case IDC_FONT_FACE:
        if (notification == CBN_SELENDOK) {
            RepaintPreview();
        }
        break;
    case IDC_LINE_SPACE:
    case IDC_FONT_SIZE:
        if (notification == EN_CHANGE) {
            // Typed or set by the spin's arrows: either way the number to keep.
            NoteSpinChange(
                GetDlgItem(page, id == IDC_FONT_SIZE ? IDC_FONT_SIZE_SPIN : IDC_LINE_SPACE_SPIN));
            RepaintPreview();
        }
        break;
    case IDC_BOLD:
    case IDC_ITALIC:
        if (notification == BN_CLICKED) {
            RepaintPreview();
        }
        break;
    case IDC_LANGUAGE:
        if (notification == CBN_SELENDOK) {
            RefillFaceList(page);
            RepaintPreview();
        }
        break;
    default:
        break;
    }
}

} // namespace

COLORREF SwatchColour(HWND swatch) {
    return static_cast<COLORREF>(GetWindowLongA(swatch, GWL_USERDATA));
}

void SetSwatchColour(HWND swatch, COLORREF colour) {
    SetWindowLongA(swatch, GWL_USERDATA, static_cast<LONG>(colour));
    InvalidateRect(swatch, nullptr, TRUE);
    RepaintPreview();
}

// Appends to the list without emptying it, so both callers reset the box first. The box's handle
// travels through the enumeration as the LPARAM that AddTrueTypeFace receives.
void EnumerateFaces(HWND faceList, int row) {
    // The face name stays empty, which asks for all faces that have the requested character set.
    LOGFONTA request = {};
    request.lfCharSet = static_cast<BYTE>(CharsetOfLanguage(row) & 0xFF);
    request.lfPitchAndFamily = (row == 6 || row == 7) ? 8 : 0;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &request, AddTrueTypeFace, reinterpret_cast<LPARAM>(faceList), 0);
    ReleaseDC(nullptr, screen);
}

void RefillFaceList(HWND page) {
    int row = SelectedRow(page, IDC_LANGUAGE, CharsetCount, 0);
    HWND faceList = GetDlgItem(page, IDC_FONT_FACE);
    // Kept as text, because the row numbers mean nothing once the list is rebuilt for another
    // character set.
    char remembered[LF_FACESIZE];
    SelectedEntryText(faceList, remembered, sizeof remembered);
    SendMessageA(faceList, CB_RESETCONTENT, 0, 0);
    EnumerateFaces(faceList, row);
    if (remembered[0] != '\0') {
        // If no entry begins with the remembered name, the box is left without a selection, and an
        // apply then keeps the saved face.
        SendMessageA(faceList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(remembered));
    } else {
        SendMessageA(faceList, CB_SETCURSEL, 0, 0);
    }
}

// Runs once for each new page, on WM_INITDIALOG; the language and alignment boxes are not emptied
// first, so a second run would double their rows.
void FillGeneralPage(HWND page) {
    PreviewWindow = nullptr;

    HWND languages = GetDlgItem(page, IDC_LANGUAGE);
    // Rows go in by table order because the selected row is later used directly as an index into
    // CharsetTable.
    for (const CharsetRow& row : CharsetTable) {
        SendMessageA(languages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.Name));
    }
    int row = CharsetRowIndex(Settings.Language);
    SendMessageA(languages, CB_SETCURSEL, row, 0);

    HWND faceList = GetDlgItem(page, IDC_FONT_FACE);
    SendMessageA(faceList, CB_RESETCONTENT, 0, 0);
    EnumerateFaces(faceList, row);
    SendMessageA(faceList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(Settings.FontName));

    SetDlgItemInt(page, IDC_FONT_SIZE, static_cast<UINT>(Settings.FontSize), TRUE);
    // The spin brings a saved size into its range, so 50 is held as 36, and that is the position
    // SpinPosition falls back on when the box holds no valid number.
    InitialiseSpin(page, IDC_FONT_SIZE_SPIN, 8, 36, Settings.FontSize);

    TickBox(page, IDC_BOLD, Settings.Bold);
    TickBox(page, IDC_ITALIC, Settings.Italic);

    for (const SwatchBinding& binding : Swatches) {
        HWND swatch = GetDlgItem(page, binding.Id);
        // The old procedure need not be kept, as ColorSwatchProc hands what it does not treat to
        // DefWindowProcA.
        SetWindowLongA(swatch, GWL_WNDPROC, reinterpret_cast<LONG>(ColorSwatchProc));
        SetWindowLongA(swatch, GWL_USERDATA, static_cast<LONG>(Settings.*binding.Colour));
    }

    PreviewWindow = GetDlgItem(page, IDC_PREVIEW);
    SetWindowLongA(PreviewWindow, GWL_WNDPROC, reinterpret_cast<LONG>(PreviewProc));

    HWND alignments = GetDlgItem(page, IDC_ALIGNMENT);
    for (const char* name : AlignmentNames) {
        SendMessageA(alignments, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // A stored value outside the table, such as 7, shows as Left instead of leaving the box
    // without a selection.
    int align =
        (Settings.Alignment >= 0 && Settings.Alignment < TextAlignCount) ? Settings.Alignment : 0;
    SendMessageA(alignments, CB_SETCURSEL, align, 0);

    SetDlgItemInt(page, IDC_LINE_SPACE, static_cast<UINT>(Settings.LineSpace), TRUE);
    InitialiseSpin(page, IDC_LINE_SPACE_SPIN, 0, 999, Settings.LineSpace);
}

// Runs inside the frame's ChangeSettings call, which holds the vis thread between ticks; the
// drawing lock taken below is for the font, brush and line height. A box without a selection keeps
// its present setting.
void ApplyGeneralPage(HWND page) {
    int language =
        SelectedRow(page, IDC_LANGUAGE, CharsetCount, CharsetRowIndex(Settings.Language));
    // The same size as the setting, so the copy under the lock cannot cut the name short.
    char face[sizeof Settings.FontName];
    bool faceChosen = SelectedEntryText(GetDlgItem(page, IDC_FONT_FACE), face, sizeof face);
    if (!faceChosen) {
        lstrcpynA(face, Settings.FontName, sizeof face); // no selection keeps the old face
    }
    int alignment = SelectedRow(page, IDC_ALIGNMENT, TextAlignCount, Settings.Alignment);
    int lineSpace = SpinPosition(page, IDC_LINE_SPACE_SPIN);
    int fontSize = SpinPosition(page, IDC_FONT_SIZE_SPIN);
    bool bold = IsBoxTicked(page, IDC_BOLD);
    bool italic = IsBoxTicked(page, IDC_ITALIC);
    COLORREF active = SwatchColour(GetDlgItem(page, IDC_SWATCH_ACTIVE));
    COLORREF inactive = SwatchColour(GetDlgItem(page, IDC_SWATCH_INACTIVE));
    COLORREF background = SwatchColour(GetDlgItem(page, IDC_SWATCH_BACKGROUND));

    // The new objects are made and measured first; the settings and the objects then change
    // together under the drawing lock, so no frame sees the new colours with the old font.
    HFONT font = MakeLyricFont({fontSize, bold, italic, CharsetTable[language].CharSet, face});
    HBRUSH brush = CreateSolidBrush(background);
    int lineHeight = MeasureLineHeight(font, lineSpace);

    EnterDrawingLock();
    Settings.Language = language;
    lstrcpynA(Settings.FontName, face, sizeof Settings.FontName);
    Settings.Alignment = alignment;
    Settings.LineSpace = lineSpace;
    Settings.FontSize = fontSize;
    Settings.Bold = bold ? 1 : 0;
    Settings.Italic = italic ? 1 : 0;
    Settings.Active = active;
    Settings.Inactive = inactive;
    Settings.Background = background;
    // The font and brush are handed over here to the drawing code that owns them, so this function
    // deletes neither.
    ReplaceFontAndBrush(font, brush, lineHeight);
    LeaveDrawingLock();
    // Last, so the next tick's lookup and fit see everything above.
    LastTitle[0] = '\0';
}

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillGeneralPage(page);
        return TRUE;
    case WM_COMMAND:
        // The apply command arrives as an ordinary WM_COMMAND, so its number must differ from the
        // id of every control on the page.
        if (LOWORD(wParam) == PageApplyCommand) {
            ApplyGeneralPage(page);
        } else {
            OnGeneralPageCommand(page, LOWORD(wParam), HIWORD(wParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}
