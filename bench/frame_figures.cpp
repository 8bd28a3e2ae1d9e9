// The frame figures: a frame against the work it cannot skip (its background, its text calls,
// its border and one copy to the window), done in contexts of the bench's own that are made
// once; the long lyric; the frames drawn while a song plays against the frames that differ.
#include "bench/figures.h"
#include "display/drawing.h"
#include "display/frame.h"
#include "display/scroll.h"
#include "host/host.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

// One text call of a frame: an entry in view and where the frame draws its text.
struct TextCall {
    int Entry, X, Y;
};

void RecordCall(int entry, int x, int y, void* calls) {
    static_cast<std::vector<TextCall>*>(calls)->push_back({entry, x, y});
}

// The text calls a frame of the current scroll state makes, from the frame's own layout.
std::vector<TextCall> EntriesInView(bool horizontal) {
    std::vector<TextCall> calls;
    (horizontal ? LayOutHorizontalEntries
                : LayOutVerticalEntries)(Settings.Screen_w, Settings.Screen_h, RecordCall, &calls);
    return calls;
}

// Entries in view that have text: those the frame makes a text call for.
int CallsWithText(const std::vector<TextCall>& calls) {
    int count = 0;
    for (const TextCall& call : calls) {
        count += LyricTimeline.Entries[call.Entry].TextLength > 0 ? 1 : 0;
    }
    return count;
}

// The work of one frame, made ready in contexts of the bench's own so that each piece can be
// timed alone and the floor pays for no context or selection: a canvas of the frame's size
// with the lyric font and the frame's text mode, a private copy of the background snapshot
// (a bitmap is selected into one context at a time, and the plug-in keeps its own selected),
// and bitmaps to select in and out of a spare context, as a frame that made its contexts would.
struct FrameWork {
    HDC Target;
    HDC Compose, Snapshot, Spare;
    HBITMAP Canvas, SnapshotCopy, Compatible, Section;
    HGDIOBJ OldCanvas, OldFont, OldSnapshot;
    HBRUSH Brush;
    int Width, Height;
    std::vector<TextCall> Calls;
};

void PrepareFrameWork(FrameWork& work, HDC target, bool horizontal) {
    int w = Settings.Screen_w, h = Settings.Screen_h;
    work.Target = target;
    work.Width = w;
    work.Height = h;
    work.Compose = CreateCompatibleDC(target);
    work.Snapshot = CreateCompatibleDC(target);
    work.Spare = CreateCompatibleDC(target);
    // The frame's own kind of bitmap for the canvas and the snapshot, so the floor's drawing
    // costs what the frame's does.
    work.Canvas = CreateFrameBitmap(w, h);
    work.SnapshotCopy = CreateFrameBitmap(w, h);
    work.Compatible = CreateCompatibleBitmap(target, w, h);
    work.Section = CreateFrameBitmap(w, h);
    work.Brush = CreateSolidBrush(Settings.Background);
    work.OldCanvas = SelectObject(work.Compose, work.Canvas);
    work.OldFont = SelectObject(work.Compose, DisplayState.LyricFont);
    work.OldSnapshot = SelectObject(work.Snapshot, work.SnapshotCopy);
    SetBkMode(work.Compose, TRANSPARENT);
    SetTextAlign(work.Compose, TextAlignTable[0]); // left, as the bench's settings have it
    // What the window shows behind a transparent frame, copied once from the plug-in's kept
    // snapshot context; the copy is not timed.
    EnterDrawingLock();
    HDC snapshot = DisplayState.BackgroundSnapshot ? SnapshotContext() : nullptr;
    if (snapshot) {
        BitBlt(work.Snapshot, 0, 0, w, h, snapshot, 0, 0, SRCCOPY);
    }
    LeaveDrawingLock();
    work.Calls = EntriesInView(horizontal);
}

void ReleaseFrameWork(FrameWork& work) {
    SelectObject(work.Compose, work.OldFont);
    SelectObject(work.Compose, work.OldCanvas);
    SelectObject(work.Snapshot, work.OldSnapshot);
    DeleteObject(work.Canvas);
    DeleteObject(work.SnapshotCopy);
    DeleteObject(work.Compatible);
    DeleteObject(work.Section);
    DeleteObject(work.Brush);
    DeleteDC(work.Compose);
    DeleteDC(work.Snapshot);
    DeleteDC(work.Spare);
}

void FillBackground(FrameWork& work) {
    RECT area = {0, 0, work.Width, work.Height};
    FillRect(work.Compose, &area, work.Brush);
}

void CopySnapshot(FrameWork& work) {
    BitBlt(work.Compose, 0, 0, work.Width, work.Height, work.Snapshot, 0, 0, SRCCOPY);
}

void TextCalls(FrameWork& work) {
    for (const TextCall& call : work.Calls) {
        DrawEntry(work.Compose, call.Entry, call.X, call.Y);
    }
}

void Border(FrameWork& work) {
    if (Settings.Border) {
        RECT frame = {0, 0, work.Width, work.Height};
        DrawFrameBorder(work.Compose, &frame);
    }
}

void CopyToWindow(FrameWork& work) {
    BitBlt(work.Target, 0, 0, work.Width, work.Height, work.Compose, 0, 0, SRCCOPY);
}

// A bitmap selected into a context and out again, as a frame that made its contexts would.
void SelectInAndOut(FrameWork& work, HBITMAP bitmap) {
    HGDIOBJ old = SelectObject(work.Spare, bitmap);
    SelectObject(work.Spare, old);
}

// Two contexts made, a canvas and the font selected in and out, both deleted, nothing drawn:
// what a frame without kept contexts would pay besides its drawing.
void MakeTwoContexts(FrameWork& work) {
    HDC compose = CreateCompatibleDC(work.Target);
    HDC snapshot = CreateCompatibleDC(work.Target);
    HGDIOBJ oldBitmap = SelectObject(compose, work.Compatible);
    HGDIOBJ oldFont = SelectObject(compose, DisplayState.LyricFont);
    SelectObject(compose, oldFont);
    SelectObject(compose, oldBitmap);
    DeleteDC(compose);
    DeleteDC(snapshot);
}

// Every frame a figure times moves by a pixel, as frames in play do: two scroll offsets a
// pixel apart, taken in turn.
struct Wobble {
    int Base;
    bool Up;
    void Next() {
        Up = !Up;
        ScrollState.ScrollOffset = Base + (Up ? 1 : 0);
    }
};

void DrawKept(bool horizontal, HDC target) {
    horizontal ? DrawHorizontalFrame(target) : DrawVerticalFrame(target);
}

// The work a frame drawn from kept pictures cannot skip, in the bench's own contexts: the
// area it refreshed from the background, its line copies (transparent: its text calls) and the
// copy to the window, as the plug-in's last such frame did them.
struct KeptFloor {
    FrameRedraw Redraw;
    HDC Lines;
    HGDIOBJ OldLines;
};

void KeptFloorWork(FrameWork& work, KeptFloor& floor, bool transparent) {
    const RECT& r = floor.Redraw.Refreshed;
    if (transparent) {
        BitBlt(work.Compose, r.left, r.top, r.right - r.left, r.bottom - r.top, work.Snapshot,
               r.left, r.top, SRCCOPY);
        TextCalls(work);
    } else {
        FillRect(work.Compose, &r, work.Brush);
        // Each copy from rows of its own, as each line's picture has its own band.
        int row = 0;
        for (int i = 0; i < floor.Redraw.CopyCount; i++) {
            const RECT& c = floor.Redraw.Copies[i];
            int rows = c.bottom - c.top;
            row = row + rows > work.Height ? 0 : row;
            BitBlt(work.Compose, c.left, c.top, c.right - c.left, rows, floor.Lines, c.left, row,
                   SRCCOPY);
            row += rows;
        }
    }
    CopyToWindow(work);
}

// A frame figure: the frame drawn from what is kept against today's whole frame and against
// its own floor, the whole frame against the work it cannot skip, and the pieces that explain
// them, all timed in the same rounds. `transparent`: the background is the snapshot.
void MeasureFrame(const char* name, bool horizontal, bool transparent, HDC target,
                  const char* target_ratio) {
    FrameWork work;
    PrepareFrameWork(work, target, horizontal);
    Wobble wobble = {ScrollState.ScrollOffset, false};
    for (int i = 0; i < 4; i++) { // the pictures drawn, the edges kept: the steady state
        wobble.Next();
        DrawKept(horizontal, target);
    }
    KeptFloor floor = {LastFrameRedraw(), CreateCompatibleDC(target), nullptr};
    floor.OldLines = SelectObject(floor.Lines, work.Section);
    auto background = [&] { transparent ? CopySnapshot(work) : FillBackground(work); };
    std::vector<Spread> t = MeasureTogether(Rounds(), Iterations(200),
                                            {[&] {
                                                 wobble.Next();
                                                 DrawKept(horizontal, target);
                                             },
                                             [&] {
                                                 wobble.Next();
                                                 DrawWholeFrame(target, horizontal);
                                             },
                                             [&] { KeptFloorWork(work, floor, transparent); },
                                             [&] {
                                                 background();
                                                 TextCalls(work);
                                                 Border(work);
                                                 CopyToWindow(work);
                                             },
                                             [&] {
                                                 background();
                                                 CopyToWindow(work);
                                             },
                                             [&] { TextCalls(work); }, [&] { Border(work); },
                                             [&] { MakeTwoContexts(work); },
                                             [&] { SelectInAndOut(work, work.Compatible); },
                                             [&] { SelectInAndOut(work, work.Section); }});
    // The whole frames drew into BackBuffer: the next kept frame starts over from them.
    DrawKept(horizontal, target);
    const char* fill = transparent ? "snapshot copy" : "fill";
    int drawn = CallsWithText(work.Calls);
    const RECT& r = floor.Redraw.Refreshed;
    char note[200];
    wsprintfA(note, "%dx%d, line height %d, %d entries drawn; floor: today's whole frame",
              Settings.Screen_w, Settings.Screen_h, LineHeight, drawn);
    Figures.push_back(RatioFigure(name, t[0], t[1], target_ratio, note));
    wsprintfA(note, "floor: %s of the %ldx%ld area the text moves over + %s + window copy", fill,
              r.right - r.left, r.bottom - r.top,
              transparent ? "its text calls" : "its line copies");
    Figures.push_back(
        RatioFigure(std::string(name) + ", against its floor", t[0], t[2], "<= 1.15", note));
    wsprintfA(note, "today's frame against the work it cannot skip: %s + text + border + copy",
              fill);
    AddPart(name, "whole frame / its floor", t[1], t[3], note);
    wsprintfA(note, "the whole frame against the old floor: %s + copy", fill);
    AddPart(name, std::string("whole frame / (") + fill + " + copy)", t[1], t[4], note);
    wsprintfA(note, "%d TextOutA calls, nothing else; floor: %s + copy", drawn, fill);
    AddPart(name, "its text calls", t[5], t[4], note);
    AddPart(name, "its 3-D border", t[6], t[4], "DrawFrameBorder alone");
    AddPart(name, "two memory contexts made per frame", t[7], t[4],
            "made, a canvas and the font selected in and out, deleted: what kept contexts save");
    AddPart(name, "a screen-compatible bitmap in and out", t[8], t[4],
            "one select into a context and one back");
    AddPart(name, "a DIB section in and out", t[9], t[4],
            "the same for the frame's own bitmap (a 32-bit DIB section)");
    SelectObject(floor.Lines, floor.OldLines);
    DeleteDC(floor.Lines);
    ReleaseFrameWork(work);
}

// The first frame after a change that redraws every line's picture, against the whole frame
// of the same state, timed in the same rounds; each round changes twice, back and forth.
void MeasureFirstFrames(HDC target, const SongFiles& songs) {
    struct Change {
        const char* Name;
        void (*Make)(bool other, const SongFiles& songs);
        int LinesOnward; // in the other state: where the view stands (the other song's lines)
    };
    const Change changes[] = {
        {"font",
         [](bool other, const SongFiles&) {
             LyricFontRequest request = SettingsFontRequest(0, Settings.FontName);
             request.Size += other ? 1 : 0;
             HFONT font = CreateLyricFont(request);
             ReplaceFontAndBrush(font, CreateSolidBrush(Settings.Background),
                                 MeasureLineHeight(font, Settings.LineSpace));
         },
         0},
        {"colour",
         [](bool other, const SongFiles&) {
             Settings.Active = other ? RGB(255, 128, 0) : RGB(0, 255, 255);
         },
         0},
        {"song",
         [](bool other, const SongFiles& files) {
             LoadLyricFile(other ? files.LongLyric.c_str() : files.ShortLyric.c_str());
         },
         150},
    };
    COLORREF active = Settings.Active;
    for (const Change& change : changes) {
        std::vector<double> first, second, whole;
        for (int round = 0; round < Rounds() * 4; round++) {
            change.Make(round % 2 != 0, songs);
            int onward = round % 2 != 0 ? change.LinesOnward : 0;
            ScrollState.ScrollOffset =
                Settings.Screen_h / 2 + (3 + onward) * LineHeight + round % 2;
            double start = NowMicroseconds();
            DrawVerticalFrame(target);
            double middle = NowMicroseconds();
            ScrollState.ScrollOffset += 1;
            DrawVerticalFrame(target);
            double end = NowMicroseconds();
            DrawWholeFrame(target, false);
            whole.push_back(NowMicroseconds() - end);
            first.push_back(middle - start);
            second.push_back(end - middle);
        }
        std::string name = std::string("first frame after a ") + change.Name + " change";
        Figures.push_back(RatioFigure(name, SpreadOf(first), SpreadOf(whole), "<= 6",
                                      "vertical; floor: today's whole frame of the same state"));
        AddPart(name, "the frame after it", SpreadOf(second), SpreadOf(whole),
                "back to copies: the pictures are drawn once per change");
    }
    Settings.Active = active;
    changes[0].Make(false, songs);
    LoadLyricFile(songs.ShortLyric.c_str());
}

} // namespace

void MeasureFrames(const SongFiles& songs) {
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int position = LyricTimeline.Entries[5].StartTime + 1500;

        Settings.ScrollMode = 0;
        UpdateVerticalScroll(position, 240000);
        MeasureFrame("frame, vertical", false, false, target, "<= 0.25");

        Settings.ScrollMode = 1;
        MeasureRibbon();
        UpdateHorizontalScroll(position);
        MeasureFrame("frame, horizontal", true, false, target, "<= 0.35");
        Settings.ScrollMode = 0;
        UpdateVerticalScroll(position, 240000);
        MeasureFirstFrames(target, songs);
        ReleaseDC(window, target);
    });
}

void MeasureTransparentFrame() {
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        Settings.ScrollMode = 0;
        UpdateVerticalScroll(LyricTimeline.Entries[5].StartTime + 1500, 240000);
        MeasureFrame("frame, transparent", false, true, target, "<= 0.90");
        ReleaseDC(window, target);
    });
}

// A frame in the middle of a full-length lyric against one of a short lyric showing as many
// lines at the same place in the window: what the entries outside the window cost.
void MeasureLongLyric(const SongFiles& songs) {
    Spread longFrame, shortFrame;
    int longCount = 0, shortCount = 0, longDrawn = 0, shortDrawn = 0;
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int allowance = Settings.Border ? 6 : 0;
        std::vector<double> longSamples, shortSamples;
        for (int round = 0; round < Rounds(); round++) {
            for (int which = 0; which < 2; which++) {
                bool isLong = which == 0;
                LoadLyricFile(isLong ? songs.LongLyric.c_str() : songs.ShortLyric.c_str());
                // The first entry in view starts one pixel above the window, so the one before
                // it is wholly out of view and twelve lines fill the window in both lyrics.
                int first = isLong ? LyricTimeline.Count / 2 - 6 : 0;
                ScrollState.ScrollOffset = Settings.Screen_h - allowance + 1 + first * LineHeight;
                ScrollState.CurrentLine = first + 7;
                (isLong ? longCount : shortCount) = LyricTimeline.Count;
                (isLong ? longDrawn : shortDrawn) = CallsWithText(EntriesInView(false));
                int iterations = Iterations(400);
                double start = NowMicroseconds();
                for (int i = 0; i < iterations; i++) {
                    DrawVerticalFrame(target);
                }
                (isLong ? longSamples : shortSamples)
                    .push_back((NowMicroseconds() - start) / iterations);
            }
        }
        longFrame = SpreadOf(longSamples);
        shortFrame = SpreadOf(shortSamples);
        ReleaseDC(window, target);
    });
    char note[120];
    wsprintfA(note, "%d entries vs %d, %d and %d drawn", longCount, shortCount, longDrawn,
              shortDrawn);
    Figures.push_back(RatioFigure("long lyric", longFrame, shortFrame, "<= 1.05", note));
}

// The host ticks the song through on the main thread as it would in real time, pumping the vis
// thread's messages after each tick, so frames drawn for paints are counted as well.
void MeasureWastedFrames(int scrollMode, int songSeconds) {
    long distinct = 0, ticks = 0;
    OnVisThread([&] {
        Settings.ScrollMode = scrollMode;
        LastTitle[0] = 0; // the next tick looks the song up and fits the window
    });
    HostSetPosition(0);
    HostTick(1);
    HostSyncVis(); // the paint the fit asked for is not one of the song's frames
    long before = FramesDrawn;
    int lastOffset = ScrollState.ScrollOffset, lastLine = ScrollState.CurrentLine;
    int delay = Module()->Delay > 0 ? Module()->Delay : 25;
    for (int ms = 0; ms <= songSeconds * 1000; ms += delay) {
        HostSetPosition(ms);
        HostTick(1);
        ticks++;
        // Written on the vis thread before the tick's answer came back, so it is current here.
        if (ScrollState.ScrollOffset != lastOffset || ScrollState.CurrentLine != lastLine) {
            distinct++;
        }
        lastOffset = ScrollState.ScrollOffset;
        lastLine = ScrollState.CurrentLine;
    }
    long frames = FramesDrawn - before;
    OnVisThread([&] { Settings.ScrollMode = 0; });
    Figures.push_back(CountFigure(
        scrollMode ? "wasted frames, horizontal" : "wasted frames, vertical", "frames",
        static_cast<double>(frames), static_cast<double>(distinct), "== 1.00",
        std::to_string(songSeconds) + " s of song, " + std::to_string(ticks) + " ticks every " +
            std::to_string(delay) + " ms; floor: offset/line changes"));
}
