// Initialise, render and quit: the module's life from its first call to its last.
#include "plugin/lifecycle.h"
#include <climits>
#include <cstring>
#include <initializer_list>
#include "display/drawing.h"
#include "display/fit.h"
#include "display/frame.h"
#include "display/lyric_window.h"
#include "display/scroll.h"
#include "display/transparency.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_hook.h"
#include "plugin/host_messages.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "settings/sharing.h"

namespace {
// The player's taskbar title scrolls one character every 200 ms through its caption, the
// caption's copies joined by " *** ": "aption *** Caption", then, past the caption's end,
// " *** Caption *** ", "*** Caption *** " and so on. Whatever the phase, the whole caption
// stands in the text, after the join (behind an end of itself) or between a part of the join
// and a whole one. So two texts are the same song when the captions they can stand for meet;
// a text that merely starts or ends like another stands for another song.
const char ScrollJoin[] = " *** ";
const int ScrollJoinLength = 5;
// ReadHostTitle's limit. A text this long may have been cut: a long caption's scroll text
// then holds an end of the caption, the join, and a start of it ("ption *** Capt").
const int LongestTitle = 254;
// Longest state mark the player puts behind a caption (" [Paused]"), the brackets included.
const int LongestStateMark = 34;

struct Piece {
    const char* Text;
    int Length;
};

bool SamePiece(Piece a, Piece b) {
    return a.Length == b.Length && memcmp(a.Text, b.Text, a.Length) == 0;
}

bool StartsWith(Piece text, Piece start) {
    return text.Length >= start.Length && memcmp(text.Text, start.Text, start.Length) == 0;
}

bool EndsWith(Piece text, Piece end) {
    return text.Length >= end.Length &&
           memcmp(text.Text + text.Length - end.Length, end.Text, end.Length) == 0;
}

// `text` without a state mark such as " [Paused]" at its end; Length 0 when it has none.
Piece WithoutStateMark(Piece text) {
    int length = text.Length;
    if (length < 4 || text.Text[length - 1] != ']') {
        return {text.Text, 0};
    }
    for (int i = length - 2; i >= 2 && length - i <= LongestStateMark; --i) {
        if (text.Text[i] == ']') {
            break;
        }
        if (text.Text[i] == '[') {
            bool mark = text.Text[i - 1] == ' ' && i < length - 2;
            return {text.Text, mark ? i - 1 : 0};
        }
    }
    return {text.Text, 0};
}

// The captions a text may stand for, whole in it; a text built of repeats of itself stands for
// more than MaxCaptions, and the first are enough to meet the other text's.
const int MaxCaptions = 32;
struct CaptionSet {
    Piece Items[MaxCaptions];
    int Count;
};

// The caption, and the same without its state mark: a pause or a stop is the same song.
void AddCaption(CaptionSet* set, Piece caption) {
    Piece unmarked = WithoutStateMark(caption);
    for (Piece piece : {caption, unmarked}) {
        if (piece.Length > 0 && set->Count < MaxCaptions) {
            set->Items[set->Count++] = piece;
        }
    }
}

Piece JoinAt(Piece text, int join, Piece* rest) {
    *rest = {text.Text + join + ScrollJoinLength, text.Length - join - ScrollJoinLength};
    return {text.Text, join};
}

bool IsJoinAt(Piece text, int join) {
    return memcmp(text.Text + join, ScrollJoin, ScrollJoinLength) == 0;
}

void CollectCaptions(Piece text, CaptionSet* set) {
    set->Count = 0;
    AddCaption(set, text); // a title that does not scroll
    // "ption *** Caption": the caption behind a non-empty end of itself.
    for (int join = 1; join + ScrollJoinLength <= text.Length; ++join) {
        Piece rest;
        Piece end = JoinAt(text, join, &rest);
        if (IsJoinAt(text, join) && EndsWith(rest, end)) {
            AddCaption(set, rest);
        }
    }
    // "** Caption *** ": an end of the join, the caption, a whole join.
    if (EndsWith(text, {ScrollJoin, ScrollJoinLength})) {
        for (int part = 1; part <= ScrollJoinLength && part + ScrollJoinLength < text.Length;
             ++part) {
            if (memcmp(text.Text, ScrollJoin + ScrollJoinLength - part, part) == 0) {
                AddCaption(set, {text.Text + part, text.Length - part - ScrollJoinLength});
            }
        }
    }
}

// A cut text's end of the caption, as it stands and without a state mark.
int EndsOfCaption(Piece end, Piece ends[2]) {
    ends[0] = end;
    ends[1] = WithoutStateMark(end);
    return ends[1].Length > 0 ? 2 : 1;
}

// Whether the cut text "ption *** Capt" is a phase of `caption`'s scroll.
bool IsCutPhaseOf(Piece text, Piece caption) {
    for (int join = 1; join + ScrollJoinLength <= text.Length; ++join) {
        Piece start;
        Piece end = JoinAt(text, join, &start);
        if (!IsJoinAt(text, join) || !StartsWith(caption, start)) {
            continue;
        }
        Piece ends[2];
        for (int i = 0, n = EndsOfCaption(end, ends); i < n; ++i) {
            if (EndsWith(caption, ends[i])) {
                return true;
            }
        }
    }
    return false;
}

// Whether one caption, longer than both cut texts' starts, can begin with the longer start and
// end with the longer end, the two overlapping where they meet.
bool OneCaptionHolds(Piece start, Piece end) {
    int shortest = start.Length + 1 > end.Length ? start.Length + 1 : end.Length;
    for (int length = shortest; length <= start.Length + end.Length; ++length) {
        int overlap = start.Length + end.Length - length;
        if (memcmp(start.Text + start.Length - overlap, end.Text, overlap) == 0) {
            return true;
        }
    }
    return false;
}

// Whether two cut texts can be phases of one caption's scroll: their starts begin alike, their
// ends end alike, and one caption can hold both.
bool CutPhasesMeet(Piece a, Piece b) {
    for (int joinA = 1; joinA + ScrollJoinLength <= a.Length; ++joinA) {
        if (!IsJoinAt(a, joinA)) {
            continue;
        }
        for (int joinB = 1; joinB + ScrollJoinLength <= b.Length; ++joinB) {
            if (!IsJoinAt(b, joinB)) {
                continue;
            }
            Piece startA;
            Piece startB;
            Piece endsA[2];
            Piece endsB[2];
            int nA = EndsOfCaption(JoinAt(a, joinA, &startA), endsA);
            int nB = EndsOfCaption(JoinAt(b, joinB, &startB), endsB);
            Piece start = startA.Length >= startB.Length ? startA : startB;
            Piece other = startA.Length >= startB.Length ? startB : startA;
            if (!StartsWith(start, other)) {
                continue;
            }
            for (int i = 0; i < nA; ++i) {
                for (int j = 0; j < nB; ++j) {
                    Piece end = endsA[i].Length >= endsB[j].Length ? endsA[i] : endsB[j];
                    Piece shorter = endsA[i].Length >= endsB[j].Length ? endsB[j] : endsA[i];
                    if (EndsWith(end, shorter) && OneCaptionHolds(start, end)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Whether a text cut at the limit is a phase of one of the other text's captions.
bool CutTextMeets(Piece cut, const CaptionSet& captions) {
    for (int i = 0; i < captions.Count; ++i) {
        if (IsCutPhaseOf(cut, captions.Items[i])) {
            return true;
        }
    }
    return false;
}
} // namespace

bool IsScrolledTitle(const char* previous, const char* title) {
    Piece before = {previous, static_cast<int>(strlen(previous))};
    Piece now = {title, static_cast<int>(strlen(title))};
    if (before.Length == 0 || now.Length == 0) {
        return false; // an emptied LastTitle asks for a lookup
    }
    CaptionSet beforeCaptions;
    CaptionSet nowCaptions;
    CollectCaptions(before, &beforeCaptions);
    CollectCaptions(now, &nowCaptions);
    for (int i = 0; i < beforeCaptions.Count; ++i) {
        for (int j = 0; j < nowCaptions.Count; ++j) {
            if (SamePiece(beforeCaptions.Items[i], nowCaptions.Items[j])) {
                return true;
            }
        }
    }
    bool beforeCut = before.Length >= LongestTitle;
    bool nowCut = now.Length >= LongestTitle;
    if (beforeCut && nowCut && CutPhasesMeet(before, now)) {
        return true;
    }
    return (nowCut && CutTextMeets(now, beforeCaptions)) ||
           (beforeCut && CutTextMeets(before, nowCaptions));
}

namespace {
void ShowStartFailure(HWND owner, const char* text) {
    MessageBoxA(owner, text, "blah", MB_OK);
}

bool RegisterLyricWindowClass(HINSTANCE instance) {
    // A failed earlier start in this load may have left the class registered; a new
    // registration would then fail. With no class or a live window of it this does nothing.
    UnregisterClassA(LyricWindowClassName, instance);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = LyricWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    windowClass.lpszClassName = LyricWindowClassName;
    return RegisterClassA(&windowClass) != 0;
}

// BackBuffer of the stored size with its first contents: the screen behind the window when
// transparent, else the background colour; then the border over it.
void MakeFirstBackBuffer() {
    ReplaceBackBuffer(Settings.Screen_w, Settings.Screen_h);
    if (Settings.Transparent) {
        CaptureFirstBackground();
    }
    EnterDrawingLock();
    HDC memory = BackBufferContext();
    RECT whole = {0, 0, Settings.Screen_w, Settings.Screen_h};
    if (memory && !Settings.Transparent) {
        FillRect(memory, &whole, DisplayState.BackgroundBrush);
    }
    if (memory && Settings.Border) {
        DrawFrameBorder(memory, &whole);
    }
    LeaveDrawingLock();
}

// The lookup reads a copy of Settings, so the preferences dialog never waits for it; false when
// Settings changed meanwhile: the lookup used the old ones, and LastTitle is emptied (whether
// or not the change emptied it) so that the next tick runs it again with the new ones.
bool LookUpLyrics(HWND host) {
    static SettingsRecord lookupCopy; // the run's thread only
    lookupCopy = Settings;
    LookupSettings = &lookupCopy;
    BeginLookupWithoutSettings();
    int found = LocateLyrics(host);
    bool changed = EndLookupWithoutSettings();
    LookupSettings = &Settings;
    InterlockedExchange(&DisplayState.NoLyrics, found == -1 ? 1 : 0);
    if (changed) {
        LastTitle[0] = '\0';
    }
    return !changed;
}

void ReleaseDrawingResources() {
    ReleaseDrawingObjects();
    if (DisplayState.ContextMenu) {
        DestroyMenu(DisplayState.ContextMenu);
        DisplayState.ContextMenu = nullptr;
    }
}
} // namespace

int InitialiseModule(PluginModule* module) {
    ClaimSettings(); // before the load: from here on a dialog's changes wait for safe points
    LoadSettings(module, true);
    ModuleInstance = module->ModuleInstance;
    DisplayState.HostWindow = module->HostWindow;
    HWND host = DisplayState.HostWindow;

    char modulePath[PathBufferSize] = {};
    GetModuleFileNameA(ModuleInstance, modulePath, PathBufferSize);
    modulePath[PathBufferSize - 1] = '\0'; // a path cut at the buffer's end is not terminated
    ComputeHostDirectory(modulePath, HostDirectory, PathBufferSize);

    if (!RegisterLyricWindowClass(ModuleInstance)) {
        ReleaseSettingsClaim();
        ShowStartFailure(host, "Error registering Window class");
        return 1;
    }
    DWORD extendedStyle = WS_EX_TOOLWINDOW | (Settings.AlwaysOnTop ? WS_EX_TOPMOST : 0);
    HWND window = CreateWindowExA(extendedStyle, LyricWindowClassName, module->Description,
                                  WS_POPUP | WS_VISIBLE, Settings.Screen_x, Settings.Screen_y,
                                  Settings.Screen_w, Settings.Screen_h, nullptr, nullptr,
                                  ModuleInstance, nullptr);
    DisplayState.LyricWindow = window;
    if (window == nullptr) {
        ReleaseSettingsClaim();
        ShowStartFailure(host, "Error creating window!");
        return 1;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(module));
    ShowWindow(window, SW_SHOWNORMAL);

    MakeLyricFontAndBrush();
    MakeFirstBackBuffer();
    MakeContextMenu(ModuleInstance);

    ReadHostTitle(host, LastTitle);
    LookUpLyrics(host);
    FitWindow();
    InterlockedExchange(&DisplayState.Quitting, 0);
    InstallHostHook(ModuleInstance);
    return 0;
}

int RenderTick(PluginModule*) {
    ServeSettingsChanges(); // a safe point: nothing of this tick has read Settings yet
    if (DisplayState.CapturePending) {
        return 0;
    }
    if (DisplayState.Quitting) {
        return 1;
    }
    HWND host = DisplayState.HostWindow;
    char title[TitleBufferSize];
    ReadHostTitle(host, title);
    // Byte for byte: lstrcmpA compares by the locale's collation, which finds "ss" equal to
    // the sharp s and ignores soft hyphens, so a new song's title could pass as the old one.
    if (strcmp(title, LastTitle) != 0) {
        if (!IsScrolledTitle(LastTitle, title)) {
            bool current = LookUpLyrics(host);
            // The host may have begun to close during the lookup: from then on it is sent
            // nothing more, since its thread may be waiting for this one without pumping.
            if (DisplayState.Quitting) {
                return 1;
            }
            if (!current) {
                return 0; // the next tick looks up again with the changed settings
            }
            FitWindow();
        }
        lstrcpynA(LastTitle, title, TitleBufferSize);
    }
    if (DisplayState.NoLyrics || DisplayState.Hidden || DisplayState.Painting ||
        LyricTimeline.Text == nullptr) {
        return 0;
    }
    if (LyricTimeline.Count < 1 || LyricTimeline.Count > MaxLyricEntries) {
        return 0;
    }
    int position = QueryPlaybackPosition(host);
    // A negative position is the host's answer while nothing plays: there is no frame to draw.
    if (position < 0) {
        return 0;
    }
    int length = SongLengthInMs(host);
    if (position > length) {
        return 0;
    }
    if (!UpdateScroll(position, length)) {
        return 0;
    }
    HWND window = DisplayState.LyricWindow;
    HDC dc = GetDC(window);
    DrawFrame(dc);
    ReleaseDC(window, dc);
    return 0;
}

void QuitModule(PluginModule* module) {
    InterlockedExchange(&DisplayState.Quitting, 1);
    RemoveHostHook();
    // Destroying the window from inside a message another thread sent would leave that
    // thread's call returning into a window that is gone; wait for the call to end, but only
    // so long: a quit called from inside such a message would otherwise wait forever.
    for (int step = 0; step < QuitWaitSteps && InSendMessage(); ++step) {
        Sleep(200);
    }
    HWND window = DisplayState.LyricWindow;
    if (window != nullptr && IsWindow(window)) {
        DestroyWindow(window); // its WM_DESTROY removes the tray icon and empties LyricWindow
    }
    DisplayState.LyricWindow = nullptr;
    UnregisterClassA(LyricWindowClassName, module->ModuleInstance);
    SaveSettings(module, true);
    ReleaseDrawingResources();
    ReleaseLyricText();
    ReleaseSettingsClaim();
}
