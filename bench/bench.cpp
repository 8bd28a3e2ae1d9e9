// What the plug-in costs the player that hosts it, each figure divided by the floor of the same
// job measured in the same run, on the same window and font, so the ratios hold on a busy
// machine. Prints one table and writes it as JSON (default build\bench\results.json).
//
//   sorivel_bench.exe [--quick] [--out file.json] [--play-seconds n]
//
// The idle tick, the playing CPU and the peak working set use the real DLL loaded into the
// stand-in host. The frame, long-lyric, wasted-frame and song-change figures call the plug-in's
// own operations, so they run the plug-in code linked into this program (the same sources the
// DLL is built from) in a host of their own.
//
// Where a figure's floor leaves out work the job cannot skip (the text calls of a frame, the
// host queries of a lookup), that work is measured on its own in the same rounds and shown
// below the table, so a miss can be told apart from time the plug-in wastes.
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "display/fit.h"
#include "display/frame.h"
#include "display/scroll.h"
#include "host/host.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/module.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

struct Spread {
    double Median;
    double Low;  // 10th percentile
    double High; // 90th percentile
};

struct Figure {
    std::string Name;
    std::string Unit;
    Spread Measured;
    Spread Floor;
    std::string Target; // e.g. "<= 1.10"; empty for the figures that only explain another
    double Ratio;       // Measured.Median / Floor.Median, or the figure itself
    bool HasFloor;
    std::string Note;
};

struct BenchOptions {
    bool Quick = false;
    int PlaySeconds = 20;
    std::string OutPath = "build\\bench\\results.json";
};

BenchOptions Options;
std::vector<Figure> Figures;
std::vector<Figure> Parts; // where the time of a figure goes: measured alongside it
std::vector<std::pair<std::string, double>> MemoryFigures; // name, bytes
std::vector<std::string> WorkFolders;                     // removed at the end

double TicksPerMicrosecond() {
    static double perMicrosecond = 0;
    if (perMicrosecond == 0) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        perMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    }
    return perMicrosecond;
}

double NowMicroseconds() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / TicksPerMicrosecond();
}

void Progress(const char* what) {
    static double start = NowMicroseconds();
    fprintf(stderr, "bench: %6.1f s  %s\n", (NowMicroseconds() - start) / 1e6, what);
}

Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty())
        return {0, 0, 0};
    std::sort(samples.begin(), samples.end());
    size_t last = samples.size() - 1;
    return {samples[last / 2], samples[last / 10], samples[last - last / 10]};
}

Spread Exactly(double value) { return {value, value, value}; }

// Runs every job `iterations` times in turn, `rounds` rounds, and gives each job's time per
// call. Taking turns within each round keeps a change in the machine's load from favouring
// one job over another.
std::vector<Spread> MeasureTogether(int rounds, int iterations,
                                    const std::vector<std::function<void()>>& jobs) {
    std::vector<std::vector<double>> samples(jobs.size());
    for (int round = 0; round < rounds; round++) {
        for (size_t j = 0; j < jobs.size(); j++) {
            double start = NowMicroseconds();
            for (int i = 0; i < iterations; i++)
                jobs[j]();
            samples[j].push_back((NowMicroseconds() - start) / iterations);
        }
    }
    std::vector<Spread> spreads;
    for (auto& s : samples)
        spreads.push_back(SpreadOf(s));
    return spreads;
}

Figure RatioFigure(const std::string& name, const Spread& measured, const Spread& floor,
                   const std::string& target, const std::string& note = std::string()) {
    Figure figure;
    figure.Name = name;
    figure.Unit = "us";
    figure.Measured = measured;
    figure.Floor = floor;
    figure.Target = target;
    figure.Ratio = floor.Median > 0 ? measured.Median / floor.Median : 0;
    figure.HasFloor = true;
    figure.Note = note;
    return figure;
}

void AddFigure(const std::string& name, const Spread& measured, const Spread& floor,
               const char* target, const std::string& note = std::string()) {
    Figures.push_back(RatioFigure(name, measured, floor, target, note));
}

void AddPart(const std::string& name, const Spread& measured, const Spread& floor,
             const std::string& note = std::string()) {
    Parts.push_back(RatioFigure(name, measured, floor, "", note));
}

// A spread whose every point is the sum of the same points of the parts: the floor of a job
// made of several measured pieces.
Spread Sum(std::initializer_list<Spread> parts) {
    Spread total = {0, 0, 0};
    for (const Spread& s : parts) {
        total.Median += s.Median;
        total.Low += s.Low;
        total.High += s.High;
    }
    return total;
}

// ------------------------------------------------------------------------------- files

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return path;
}

void WriteFileText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "bench: cannot write %s\n", path.c_str());
        ExitProcess(2);
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadFileText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    char text[64] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    return text;
}

// A folder and everything in it (the work folders hold files and one level of folders).
void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A lyric of `lines` timed lines, one every three seconds from 0:03. Every line has the same
// length (the number has three digits throughout), so a frame of the long lyric draws exactly
// as many glyphs as one of the short lyric.
std::string LyricText(int lines) {
    std::string text;
    char line[96];
    for (int i = 0; i < lines; i++) {
        int seconds = 3 + 3 * i;
        wsprintfA(line, "[%02d:%02d]line %03d of the sample lyric, sung at an easy pace\r\n",
                  seconds / 60, seconds % 60, i + 1);
        text += line;
    }
    return text;
}

// The settings every phase starts from: the initial settings except where the window is, its
// size (the figures are for 380 x 200), no fitting of the width to the text (it would change
// that size), and transparency as asked.
void WriteBenchSettings(const std::string& iniPath, int transparent) {
    const char* section = "Sorivel";
    const char* keys[][2] = {
        {"Screen_x", "120"}, {"Screen_y", "120"}, {"Screen_w", "380"},
        {"Screen_h", "200"}, {"AutoFitToText", "0"},
    };
    DeleteFileA(iniPath.c_str());
    for (auto& key : keys)
        WritePrivateProfileStringA(section, key[0], key[1], iniPath.c_str());
    WritePrivateProfileStringA(section, "Transparent", transparent ? "1" : "0", iniPath.c_str());
}

// A song folder with two songs: a short lyric and a long one, each as a .txt beside an .mp3
// that holds no tag (so the tag reader looks and finds nothing, as for most songs).
struct SongFiles {
    std::string ShortSong, LongSong, ShortLyric, LongLyric;
};

SongFiles MakeSongs(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    SongFiles songs;
    songs.ShortSong = folder + "Twelve Lines.mp3";
    songs.LongSong = folder + "Many Lines.mp3";
    songs.ShortLyric = folder + "Twelve Lines.txt";
    songs.LongLyric = folder + "Many Lines.txt";
    WriteFileText(songs.ShortSong, std::string(4096, '\x55'));
    WriteFileText(songs.LongSong, std::string(4096, '\x55'));
    WriteFileText(songs.ShortLyric, LyricText(12));
    WriteFileText(songs.LongLyric, LyricText(MaxLyricEntries));
    return songs;
}

std::string NewWorkFolder(const char* what) {
    static int made = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    // Wine reuses process ids quickly: the tick count and a counter keep the names apart.
    wsprintfA(name, "%ssorivel-bench-%s-%lu-%lu-%d\\", temp, what, GetCurrentProcessId(),
              GetTickCount(), ++made);
    CreateDirectoryA(name, nullptr);
    WorkFolders.push_back(name);
    return name;
}

std::vector<HostSong> Playlist(const SongFiles& songs) {
    return {{songs.ShortSong, "Twelve Lines", 240}, {songs.LongSong, "Many Lines", 1000}};
}

// ---------------------------------------------------------------- vis-thread jobs

PluginModule* Module() { return HostModule(); }

template <typename Function> void OnVisThread(Function function) {
    HostRunOnVisThread([](void* argument) { (*static_cast<Function*>(argument))(); }, &function);
}

int Rounds() { return Options.Quick ? 3 : 21; }
int Iterations(int normal) { return Options.Quick ? std::max(1, normal / 20) : normal; }

// Idle tick against the three queries a tick must make, on the real DLL.
void MeasureIdleTick() {
    std::vector<Spread> times;
    OnVisThread([&] {
        HWND host = Module()->HostWindow;
        char title[TitleBufferSize];
        times = MeasureTogether(Rounds(), Iterations(300),
                                {[&] { Module()->RenderTick(Module()); },
                                 [&] {
                                     ReadHostTitle(host, title);
                                     QueryPlaybackPosition(host);
                                     QuerySongLength(host);
                                 }});
    });
    AddFigure("idle tick", times[0], times[1], "<= 1.10", "real DLL; floor: title, position, length");
}

// One text call of a frame: what the frame draws for one entry in view.
struct TextCall {
    int Entry, X, Y;
};

// The entries a frame of the current scroll state shows, where it shows them: the layout of
// the lyric window's frames, so the text calls a frame cannot do without can be timed alone.
std::vector<TextCall> EntriesInView(bool horizontal) {
    std::vector<TextCall> calls;
    int w = Settings.Screen_w, h = Settings.Screen_h, a = Settings.Border ? 6 : 0;
    int n = std::min(LyricTimeline.Count, MaxLyricEntries);
    for (int i = 0; i < n; i++) {
        const LyricEntry& entry = LyricTimeline.Entries[i];
        int x, y;
        if (horizontal) {
            int base = w - ScrollState.ScrollOffset - a;
            x = entry.XOffset + base;
            y = (Settings.LineSpace - LineHeight) / 2 + h / 2;
            if (x < 0 && LyricTimeline.Entries[i + 1].XOffset + base < 0)
                continue;
            if (x > w)
                break;
        } else {
            x = a + 8; // left alignment, as the bench's settings have it
            y = i * LineHeight + h - ScrollState.ScrollOffset - a;
            if (y + LineHeight < 0)
                continue;
            if (y > h)
                break;
        }
        if (entry.TextLength > 0)
            calls.push_back({i, x, y});
    }
    return calls;
}

// The pieces of a frame besides its floor, made ready once so that each can be timed alone:
// the text calls of the entries in view (with the frame's font, colours and text mode), the
// 3-D border, the two memory contexts a frame makes and deletes, and the selection of a bitmap
// in and out of a context (BackBuffer, and for comparison a DIB section of the same size).
struct FrameParts {
    HDC Target, Memory, Spare;
    HBITMAP Bitmap, Section;
    HGDIOBJ OldBitmap, OldFont;
    std::vector<TextCall> Calls;

    FrameParts(HDC target, bool horizontal) : Target(target) {
        Memory = CreateCompatibleDC(target);
        Spare = CreateCompatibleDC(target);
        Bitmap = CreateCompatibleBitmap(target, Settings.Screen_w, Settings.Screen_h);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Settings.Screen_w;
        info.bmiHeader.biHeight = -Settings.Screen_h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Section = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        OldBitmap = SelectObject(Memory, Bitmap);
        OldFont = SelectObject(Memory, DisplayState.LyricFont);
        SetBkMode(Memory, TRANSPARENT);
        SetTextAlign(Memory, 0);
        Calls = EntriesInView(horizontal);
    }
    ~FrameParts() {
        SelectObject(Memory, OldFont);
        SelectObject(Memory, OldBitmap);
        DeleteObject(Bitmap);
        DeleteObject(Section);
        DeleteDC(Memory);
        DeleteDC(Spare);
    }
    // A bitmap selected into a context and out again, as each frame does with BackBuffer.
    void SelectInAndOut(HBITMAP bitmap) {
        HGDIOBJ old = SelectObject(Spare, bitmap);
        SelectObject(Spare, old);
    }
    void Text() {
        for (const TextCall& call : Calls) {
            const LyricEntry& entry = LyricTimeline.Entries[call.Entry];
            bool active = ScrollState.CurrentLine - call.Entry == 1;
            SetTextColor(Memory, active ? Settings.Active : Settings.Inactive);
            TextOutA(Memory, call.X, call.Y, LyricTimeline.Text + entry.TextOffset,
                     entry.TextLength);
        }
    }
    void Border() {
        RECT frame = {0, 0, Settings.Screen_w, Settings.Screen_h};
        DrawFrameBorder(Memory, &frame);
    }
    // The frame's own contexts: both made, its bitmaps and font selected in (the snapshot only
    // while transparent) and out again, both deleted; nothing drawn.
    void Contexts() {
        HDC compose = CreateCompatibleDC(Target);
        HDC snapshot = CreateCompatibleDC(Target);
        HGDIOBJ oldBitmap = SelectObject(compose, DisplayState.BackBuffer);
        HGDIOBJ oldSnapshot = Settings.Transparent && DisplayState.BackgroundSnapshot
                                  ? SelectObject(snapshot, DisplayState.BackgroundSnapshot)
                                  : nullptr;
        HGDIOBJ oldFont = SelectObject(compose, DisplayState.LyricFont);
        SelectObject(compose, oldFont);
        SelectObject(compose, oldBitmap);
        if (oldSnapshot)
            SelectObject(snapshot, oldSnapshot);
        DeleteDC(compose);
        DeleteDC(snapshot);
    }
};

// A frame figure and the parts that explain it: the frame, its floor, then the text calls,
// the border and the contexts, all timed in the same rounds.
void MeasureFrame(const char* name, bool horizontal, HDC target, const std::function<void()>& floor,
                  const char* floorNote) {
    FrameParts parts(target, horizontal);
    std::vector<Spread> t = MeasureTogether(
        Rounds(), Iterations(200),
        {[&] { horizontal ? DrawHorizontalFrame(target) : DrawVerticalFrame(target); }, floor,
         [&] { parts.Text(); }, [&] { parts.Border(); }, [&] { parts.Contexts(); },
         [&] { parts.SelectInAndOut(DisplayState.BackBuffer); },
         [&] { parts.SelectInAndOut(parts.Section); }});
    char note[160];
    wsprintfA(note, "%dx%d, line height %d, %d entries drawn; floor: %s", Settings.Screen_w,
              Settings.Screen_h, LineHeight, static_cast<int>(parts.Calls.size()), floorNote);
    AddFigure(name, t[0], t[1], "<= 2.0", note);
    std::string prefix = std::string(name) + ": ";
    wsprintfA(note, "%d TextOutA calls, nothing else", static_cast<int>(parts.Calls.size()));
    AddPart(prefix + "its text calls", t[2], t[1], note);
    AddPart(prefix + "its 3-D border", t[3], t[1], "DrawFrameBorder alone");
    AddPart(prefix + "its two memory contexts", t[4], t[1], "made, selected into, deleted");
    AddPart(prefix + "BackBuffer in and out", t[5], t[1],
            "one select of the screen-compatible bitmap and one back");
    AddPart(prefix + "a DIB section in and out", t[6], t[1],
            "the same for a 32-bit DIB section of the frame's size");
    AddPart(prefix + "frame / (floor + text + border)", t[0], Sum({t[1], t[2], t[3]}),
            "what the frame costs beyond the work it must do");
}

// Frames at the window's size, against filling a bitmap of that size and one copy to the
// window. The floor's bitmap and contexts are made once: the frame makes its own every time,
// and that is part of what it costs.
void MeasureFrames() {
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int w = Settings.Screen_w, h = Settings.Screen_h;
        HDC memory = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(Settings.Background);
        RECT area = {0, 0, w, h};
        auto floor = [&] {
            FillRect(memory, &area, brush);
            BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        };
        int position = LyricTimeline.Entries[5].StartTime + 1500;

        Settings.ScrollMode = 0;
        UpdateVerticalScroll(position, 240000);
        MeasureFrame("frame, vertical", false, target, floor, "fill + copy");

        Settings.ScrollMode = 1;
        MeasureRibbon();
        UpdateHorizontalScroll(position);
        MeasureFrame("frame, horizontal", true, target, floor, "fill + copy");
        Settings.ScrollMode = 0;

        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteObject(brush);
        DeleteDC(memory);
        ReleaseDC(window, target);
    });
}

// The transparent frame, against one copy of the snapshot and one copy to the window.
void MeasureTransparentFrame() {
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int w = Settings.Screen_w, h = Settings.Screen_h;
        HDC snapshot = CreateCompatibleDC(target);
        HGDIOBJ oldSnapshot = SelectObject(snapshot, DisplayState.BackgroundSnapshot);
        HDC memory = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

        Settings.ScrollMode = 0;
        UpdateVerticalScroll(LyricTimeline.Entries[5].StartTime + 1500, 240000);
        MeasureFrame(
            "frame, transparent", false, target,
            [&] {
                BitBlt(memory, 0, 0, w, h, snapshot, 0, 0, SRCCOPY);
                BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
            },
            "snapshot copy + copy");

        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
        SelectObject(snapshot, oldSnapshot);
        DeleteDC(snapshot);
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
                (isLong ? longDrawn : shortDrawn) = static_cast<int>(EntriesInView(false).size());
                int iterations = Iterations(400);
                double start = NowMicroseconds();
                for (int i = 0; i < iterations; i++)
                    DrawVerticalFrame(target);
                double time = (NowMicroseconds() - start) / iterations;
                (isLong ? longSamples : shortSamples).push_back(time);
            }
        }
        longFrame = SpreadOf(longSamples);
        shortFrame = SpreadOf(shortSamples);
        ReleaseDC(window, target);
    });
    char note[120];
    wsprintfA(note, "%d entries vs %d, %d and %d drawn", longCount, shortCount, longDrawn,
              shortDrawn);
    AddFigure("long lyric", longFrame, shortFrame, "<= 1.05", note);
}

// Frames drawn by the linked copy of the plug-in (render tick and paints), and the time spent
// in them: for the wasted frames and for the share of the playing CPU that goes into frames.
long FramesDrawn = 0;
double FrameMicroseconds = 0;

// The render tick and the window procedure draw through the DrawFrame pointer; the benchmark
// puts this in front of the plug-in's own frame to count and time the frames drawn.
void CountedFrame(HDC target) {
    FramesDrawn++;
    double start = NowMicroseconds();
    DrawScrollModeFrame(target);
    FrameMicroseconds += NowMicroseconds() - start;
}

// The host ticks the song through on the main thread as it would in real time, pumping the vis
// thread's messages after each tick, so frames drawn for paints are counted as well.
void MeasureWastedFrames(int scrollMode, int songSeconds) {
    long frames = 0, distinct = 0, ticks = 0;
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
        if (ScrollState.ScrollOffset != lastOffset || ScrollState.CurrentLine != lastLine)
            distinct++;
        lastOffset = ScrollState.ScrollOffset;
        lastLine = ScrollState.CurrentLine;
    }
    frames = FramesDrawn - before;
    OnVisThread([&] { Settings.ScrollMode = 0; });
    Figure figure;
    figure.Name = scrollMode ? "wasted frames, horizontal" : "wasted frames, vertical";
    figure.Unit = "frames";
    figure.Measured = Exactly(static_cast<double>(frames));
    figure.Floor = Exactly(static_cast<double>(distinct));
    figure.Target = "== 1.00";
    figure.Ratio = distinct > 0 ? static_cast<double>(frames) / distinct : 0;
    figure.HasFloor = true;
    figure.Note = std::to_string(songSeconds) + " s of song, " + std::to_string(ticks) +
                  " ticks every " + std::to_string(delay) + " ms; floor: offset/line changes";
    Figures.push_back(figure);
}

// Measures each line of a lyric file's text as the ribbon does: the text behind the line's
// time tag, up to its CR.
void MeasureLines(HDC memory, const char* text, DWORD size) {
    SIZE extent;
    DWORD line = 0;
    while (line < size) {
        DWORD end = line;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            end++;
        DWORD start = line;
        if (end - line > 7 && text[line] == '[' && text[line + 6] == ']')
            start = line + 7;
        if (end > start)
            GetTextExtentPoint32A(memory, text + start, static_cast<int>(end - start), &extent);
        line = end + 1;
    }
}

// A song change (lookup, parse and fit of the full-length lyric) against reading its file and
// measuring its lines with the lyric font.
void MeasureSongChange(const SongFiles& songs) {
    std::vector<Spread> t;
    OnVisThread([&] {
        HWND host = Module()->HostWindow;
        std::vector<char> buffer(MaxLyricFileSize);
        // The entry-file query names the song, so the host's playlist file (its own work, on its
        // own thread) is left out of what the plug-in is charged for.
        HostSetWritePlaylistFile(false);
        t = MeasureTogether(
            Rounds(), Iterations(40),
            {[&] {
                 LocateLyrics(host);
                 FitWindow();
             },
             [&] {
                 HANDLE file = CreateFileA(songs.LongLyric.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                 DWORD read = 0;
                 ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
                 CloseHandle(file);
                 HDC screen = GetDC(nullptr);
                 HDC memory = CreateCompatibleDC(screen);
                 ReleaseDC(nullptr, screen);
                 HGDIOBJ oldFont = SelectObject(memory, DisplayState.LyricFont);
                 MeasureLines(memory, buffer.data(), read);
                 SelectObject(memory, oldFont);
                 DeleteDC(memory);
             },
             // The queries a lookup must send: playlist position, host version, entry file.
             [&] {
                 int index = QueryPlaylistPosition(host);
                 QueryHostVersion(host);
                 QueryPlaylistEntryFile(host, index);
             },
             [&] { LocateLyrics(host); }, [&] { FitWindow(); }, [&] { MeasureRibbon(); },
             // The fit's move, to where the window already is: what FitWindow does after
             // measuring when the width is not fitted to the text.
             [&] {
                 MoveWindow(DisplayState.LyricWindow, Settings.Screen_x, Settings.Screen_y,
                            Settings.Screen_w, Settings.Screen_h, TRUE);
             }});
        HostSetWritePlaylistFile(true);
    });
    char note[120];
    wsprintfA(note, "%d-line lyric beside the song; floor: read + measure its lines",
              LyricTimeline.Count);
    AddFigure("song change", t[0], t[1], "<= 1.5", note);
    AddPart("song change: the lookup's host queries", t[2], t[1],
            "playlist position, version, entry file");
    AddPart("song change: LocateLyrics alone", t[3], t[1], "tag probe, open, read, parse");
    AddPart("song change: FitWindow alone", t[4], t[1], "ribbon measure, move");
    AddPart("song change: MeasureRibbon alone", t[5], t[1], "the fit's measuring of the lines");
    AddPart("song change: the fit's MoveWindow alone", t[6], t[1], "same place and size");
    AddPart("song change / (floor + queries + move)", t[0], Sum({t[1], t[2], t[6]}),
            "what the change costs beyond the work it must do");
}

// -------------------------------------------------------------- CPU while playing

// The linked vis modules the playing CPU is compared with: one that does nothing, and one that
// does only what no vis module with a window of its own can avoid: it owns a window on the vis
// thread (so every pump between ticks also looks at that window's events) and each tick asks
// the host what every tick of the plug-in must ask (title, position, length).
const char QueriesWindowClass[] = "SorivelBenchQueries";
HWND QueriesWindow;

int NullInitialise(PluginModule*) { return 0; }
int NullRender(PluginModule*) { return 0; }
void NullQuit(PluginModule*) {}
void NullConfigure(PluginModule*) {}

int QueriesInitialise(PluginModule* module) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = module->ModuleInstance;
    windowClass.lpszClassName = QueriesWindowClass;
    RegisterClassA(&windowClass);
    QueriesWindow = CreateWindowExA(WS_EX_TOOLWINDOW, QueriesWindowClass, "Queries",
                                    WS_POPUP | WS_VISIBLE, 120, 120, 380, 200, nullptr, nullptr,
                                    module->ModuleInstance, nullptr);
    return QueriesWindow ? 0 : 1;
}
int QueriesRender(PluginModule* module) {
    char title[TitleBufferSize];
    ReadHostTitle(module->HostWindow, title);
    QueryPlaybackPosition(module->HostWindow);
    QuerySongLength(module->HostWindow);
    return 0;
}
void QueriesQuit(PluginModule* module) {
    DestroyWindow(QueriesWindow);
    QueriesWindow = nullptr;
    UnregisterClassA(QueriesWindowClass, module->ModuleInstance);
}

char NullDescription[] = "Nothing";
char QueriesDescription[] = "Queries";
PluginModule NullModule = {NullDescription, nullptr, nullptr, 0, 0, 25, 25, 0, 2, {}, {},
                           NullConfigure,   NullInitialise, NullRender, NullQuit, nullptr};
PluginModule QueriesModule = {QueriesDescription, nullptr,       nullptr,
                              0,                  0,             25,
                              25,                 0,             2,
                              {},                 {},            NullConfigure,
                              QueriesInitialise,  QueriesRender, QueriesQuit,
                              nullptr};
PluginModule* NullModuleByIndex(int index) { return index == 0 ? &NullModule : nullptr; }
PluginModule* QueriesModuleByIndex(int index) { return index == 0 ? &QueriesModule : nullptr; }
PluginHeader NullHeader = {0x101, NullDescription, NullModuleByIndex};
PluginHeader QueriesHeader = {0x101, QueriesDescription, QueriesModuleByIndex};
PluginHeader* NullGetHeader() { return &NullHeader; }
PluginHeader* QueriesGetHeader() { return &QueriesHeader; }

// What a host plays: the real DLL, the plug-in linked into this program (whose frames the
// wrapped frame functions count and time), or one of the two modules above.
enum class Hosted { RealPlugin, LinkedPlugin, QueriesAndWindow, Nothing };

double Seconds(const FILETIME& kernel, const FILETIME& user) {
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

double ThreadCpuSeconds(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread)
        return 0;
    FILETIME created, exited, kernel, user;
    double seconds = 0;
    if (GetThreadTimes(thread, &created, &exited, &kernel, &user))
        seconds = Seconds(kernel, user);
    CloseHandle(thread);
    return seconds;
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return Seconds(kernel, user);
}

struct PlayingCpu {
    double VisThread; // % of one core
    double Process;
    int Ticks;
};

// The vis thread's (and the whole process's) CPU while playing for `milliseconds` in real
// time, in percent of one core.
PlayingCpu MeasurePlaying(int milliseconds) {
    HostSetPosition(0);
    double thread = ThreadCpuSeconds(HostVisThreadId());
    double process = ProcessCpuSeconds();
    double start = NowMicroseconds();
    int ticks = HostPlayRealTime(milliseconds);
    double elapsed = (NowMicroseconds() - start) / 1e6;
    thread = ThreadCpuSeconds(HostVisThreadId()) - thread;
    process = ProcessCpuSeconds() - process;
    if (elapsed <= 0)
        return {0, 0, ticks};
    return {100.0 * thread / elapsed, 100.0 * process / elapsed, ticks};
}

// A host playing one module, as a player would.
bool StartHost(Hosted hosted, const std::string& folder, const SongFiles& songs) {
    bool real = hosted == Hosted::RealPlugin;
    if (!HostCreate(real ? folder : HostFolderForLinkedPlugin()))
        return false;
    HostSetPlaylist(Playlist(songs), 0);
    PluginModule* module = nullptr;
    HINSTANCE program = GetModuleHandleA(nullptr);
    switch (hosted) {
    case Hosted::RealPlugin:
        CreateDirectoryA((folder + "Plugins").c_str(), nullptr);
        WriteBenchSettings(folder + "Plugins\\plugin.ini", 0);
        module = HostLoadPlugin(SORIVEL_DLL_PATH);
        break;
    case Hosted::LinkedPlugin:
        WriteBenchSettings(ProgramFolder() + "plugin.ini", 0);
        module = HostUseLinkedPlugin(winampVisGetHeader, program);
        break;
    case Hosted::QueriesAndWindow:
        module = HostUseLinkedPlugin(QueriesGetHeader, program);
        break;
    case Hosted::Nothing:
        module = HostUseLinkedPlugin(NullGetHeader, program);
        break;
    }
    return module && HostStartVis() == 0;
}

Figure CpuFigure(const std::string& name, const std::vector<double>& with,
                 const std::vector<double>& without, const std::string& target,
                 const std::string& note) {
    Figure figure;
    figure.Name = name;
    figure.Unit = "%";
    figure.Measured = SpreadOf(with);
    figure.Floor = SpreadOf(without);
    figure.HasFloor = true;
    figure.Ratio = figure.Measured.Median - figure.Floor.Median; // in % of one core
    figure.Target = target;
    figure.Note = note;
    return figure;
}

// Rounds of real-time play, the four modules taking turns, each in a fresh host.
bool MeasurePlayingCpu(const std::string& folder, const SongFiles& songs) {
    int rounds = Options.Quick ? 1 : 3;
    const Hosted order[] = {Hosted::RealPlugin, Hosted::LinkedPlugin, Hosted::QueriesAndWindow,
                            Hosted::Nothing};
    std::vector<double> thread[4], process[4], frameShare;
    int ticks = 0;
    long frames = 0;
    double frameTime = 0;
    for (int round = 0; round < rounds; round++) {
        for (int k = 0; k < 4; k++) {
            if (!StartHost(order[k], folder, songs)) {
                fprintf(stderr, "bench: host for the playing CPU did not start\n");
                return false;
            }
            long framesBefore = FramesDrawn;
            double timeBefore = FrameMicroseconds;
            double start = NowMicroseconds();
            PlayingCpu cpu = MeasurePlaying(Options.PlaySeconds * 1000);
            double elapsed = NowMicroseconds() - start;
            thread[k].push_back(cpu.VisThread);
            process[k].push_back(cpu.Process);
            if (order[k] == Hosted::RealPlugin)
                ticks = cpu.Ticks;
            if (order[k] == Hosted::LinkedPlugin) {
                frames = FramesDrawn - framesBefore;
                frameTime = FrameMicroseconds - timeBefore;
                frameShare.push_back(elapsed > 0 ? 100.0 * frameTime / elapsed : 0);
            }
            HostStopVis();
            HostDestroy();
        }
    }
    DeleteFileA((ProgramFolder() + "plugin.ini").c_str());
    Figures.push_back(CpuFigure("CPU while playing", thread[0], thread[3], "<= 0.5",
                                "vis thread, " + std::to_string(Options.PlaySeconds) +
                                    " s real time, " + std::to_string(ticks) + " ticks, " +
                                    std::to_string(rounds) +
                                    " rounds; ratio column: difference in % of a core"));
    Parts.push_back(CpuFigure("CPU: the three queries and a window", thread[2], thread[3], "",
                              "a module doing only that; floor: the module that does nothing"));
    Parts.push_back(CpuFigure("CPU: the plug-in beyond queries and window", thread[0], thread[2],
                              "", "vis thread; floor: the queries-and-window module"));
    Figure drawing = CpuFigure("CPU: time in frames while playing", frameShare,
                               std::vector<double>(), "", "");
    drawing.HasFloor = false;
    drawing.Ratio = drawing.Measured.Median;
    char note[120];
    wsprintfA(note, "linked copy of the plug-in, same play: %ld frames, %d us each", frames,
              frames > 0 ? static_cast<int>(frameTime / frames) : 0);
    drawing.Note = note;
    Parts.push_back(drawing);
    Parts.push_back(CpuFigure("CPU: the linked copy of the plug-in", thread[1], thread[3], "",
                              "the same play with the plug-in linked into the bench"));
    Parts.push_back(CpuFigure("CPU while playing: whole host", process[0], process[3], "",
                              "all threads, the host's answers to the queries included"));
    return true;
}

// ----------------------------------------------------------------------- memory

SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// The bytes of the loaded image's writable sections: the plug-in's static records, with those
// of the runtime linked into it.
double WritableImageBytes(HMODULE image) {
    const BYTE* base = reinterpret_cast<const BYTE*>(image);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    double bytes = 0;
    for (int i = 0; i < headers->FileHeader.NumberOfSections; i++) {
        if (section[i].Characteristics & IMAGE_SCN_MEM_WRITE)
            bytes += section[i].Misc.VirtualSize;
    }
    return bytes;
}

// The peak working set of a process that only hosts one module and plays for a while: run as
// a child of its own, so neither figure carries the other's peak.
int PeakChild(const std::string& which, const std::string& outPath, int playMs) {
    std::string folder = NewWorkFolder(which.c_str());
    SongFiles songs = MakeSongs(folder + "songs\\");
    int result = 0;
    if (StartHost(which == "dll" ? Hosted::RealPlugin : Hosted::Nothing, folder, songs)) {
        HostPlayRealTime(playMs);
        WriteFileText(outPath, std::to_string(PeakWorkingSet()));
    } else {
        result = 2;
    }
    HostDestroy();
    RemoveFolder(folder);
    return result;
}

double RunPeakChild(const char* which) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder = NewWorkFolder("peak");
    std::string outPath = folder + "peak.txt";
    std::string command = std::string("\"") + program + "\" --peak " + which + " \"" + outPath +
                          "\" " + std::to_string(Options.Quick ? 500 : 3000);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0;
    WaitForSingleObject(process.hProcess, 120000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return atof(ReadFileText(outPath).c_str());
}

// ----------------------------------------------------------------------- output

std::string Number(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string WithSpread(const Spread& s, const std::string& unit) {
    int d = unit == "us" ? 1 : (unit == "%" ? 2 : 0);
    return Number(s.Median, d) + " " + unit + " (" + Number(s.Low, d) + "-" + Number(s.High, d) +
           ")";
}

void PrintFigures(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        printf("%-44s %28s %28s %7s %8s  %s\n", f.Name.c_str(), WithSpread(f.Measured, f.Unit).c_str(),
               f.HasFloor ? WithSpread(f.Floor, f.Unit).c_str() : "-", Number(f.Ratio, 3).c_str(),
               f.Target.empty() ? "-" : f.Target.c_str(), f.Note.c_str());
    }
}

std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    wsprintfA(text, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

int Cores() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return static_cast<int>(system.dwNumberOfProcessors);
}

void PrintTable() {
    printf("\n%s, %d cores%s; medians with 10th-90th percentiles\n\n", Today().c_str(), Cores(),
           Options.Quick ? ", quick pass (few samples)" : "");
    printf("%-44s %28s %28s %7s %8s  %s\n", "figure", "measured", "floor", "ratio", "target",
           "note");
    PrintFigures(Figures);
    printf("\nwhere the time goes (timed in the same rounds as the figure above them)\n");
    PrintFigures(Parts);
    printf("\nmemory\n");
    for (auto& m : MemoryFigures)
        printf("  %-58s %12.0f bytes\n", m.first.c_str(), m.second);
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string JsonSpread(const Spread& s) {
    return "{\"median\": " + Number(s.Median, 3) + ", \"p10\": " + Number(s.Low, 3) +
           ", \"p90\": " + Number(s.High, 3) + "}";
}

std::string JsonFigures(const std::vector<Figure>& figures) {
    std::string json;
    for (size_t i = 0; i < figures.size(); i++) {
        const Figure& f = figures[i];
        json += "    {\"name\": " + JsonText(f.Name) + ", \"unit\": " + JsonText(f.Unit) +
                ", \"measured\": " + JsonSpread(f.Measured) +
                (f.HasFloor ? ", \"floor\": " + JsonSpread(f.Floor) : std::string()) +
                ", \"ratio\": " + Number(f.Ratio, 4) +
                (f.Target.empty() ? std::string() : ", \"target\": " + JsonText(f.Target)) +
                ", \"note\": " + JsonText(f.Note) + "}" + (i + 1 < figures.size() ? "," : "") +
                "\n";
    }
    return json;
}

void WriteJson() {
    std::string json = "{\n  \"date\": " + JsonText(Today()) +
                       ",\n  \"cores\": " + std::to_string(Cores()) +
                       ",\n  \"quick\": " + (Options.Quick ? "true" : "false") +
                       ",\n  \"figures\": [\n" + JsonFigures(Figures) + "  ],\n  \"parts\": [\n" +
                       JsonFigures(Parts) + "  ],\n  \"memory\": {\n";
    for (size_t i = 0; i < MemoryFigures.size(); i++)
        json += "    " + JsonText(MemoryFigures[i].first) + ": " +
                Number(MemoryFigures[i].second, 0) + (i + 1 < MemoryFigures.size() ? "," : "") +
                "\n";
    json += "  }\n}\n";
    std::string folder = Options.OutPath;
    size_t slash = folder.find_last_of("\\/");
    if (slash != std::string::npos) {
        folder.resize(slash);
        // Each level in turn: CreateDirectoryA makes one folder at a time.
        for (size_t at = folder.find_first_of("\\/");; at = folder.find_first_of("\\/", at + 1)) {
            CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
            if (at == std::string::npos)
                break;
        }
    }
    WriteFileText(Options.OutPath, json);
    printf("\nresults written to %s\n", Options.OutPath.c_str());
}

std::string MarkdownRows(const std::vector<Figure>& figures) {
    std::string rows;
    for (const Figure& f : figures) {
        rows += "| " + f.Name + " | " + WithSpread(f.Measured, f.Unit) + " | " +
                (f.HasFloor ? WithSpread(f.Floor, f.Unit) : std::string("-")) + " | " +
                Number(f.Ratio, 3) + " | " + (f.Target.empty() ? std::string("-") : f.Target) +
                " | " + f.Note + " |\n";
    }
    return rows;
}

// The same tables in Markdown, beside the JSON, for bench/README.md.
void WriteMarkdown() {
    std::string path = Options.OutPath;
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    path += ".md";
    const char* header = "| figure | measured (p10-p90) | floor (p10-p90) | ratio | target | note |\n"
                         "|---|---|---|---|---|---|\n";
    std::string text = Today() + ", " + std::to_string(Cores()) + " cores" +
                       (Options.Quick ? ", quick pass" : "") +
                       "; medians with 10th-90th percentiles.\n\n" + header +
                       MarkdownRows(Figures) +
                       "\nWhere the time goes (timed in the same rounds as the figure):\n\n" +
                       header + MarkdownRows(Parts) + "\n| memory | bytes |\n|---|---|\n";
    for (auto& m : MemoryFigures)
        text += "| " + m.first + " | " + Number(m.second, 0) + " |\n";
    WriteFileText(path, text);
    printf("table written to %s\n", path.c_str());
}

void ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--quick")
            Options.Quick = true;
        else if (argument == "--out" && i + 1 < argc)
            Options.OutPath = argv[++i];
        else if (argument == "--play-seconds" && i + 1 < argc)
            Options.PlaySeconds = std::max(1, atoi(argv[++i]));
    }
    if (Options.Quick)
        Options.PlaySeconds = 1;
}

bool Check(bool ok, const char* what) {
    if (!ok)
        fprintf(stderr, "bench: %s\n", what);
    return ok;
}

// The real DLL in a host folder of its own: the idle tick, the size of its writable image.
bool RealPluginPhase(const std::string& folder, const SongFiles& songs) {
    if (!Check(StartHost(Hosted::RealPlugin, folder, songs), "the real plug-in did not start"))
        return false;
    HostSetPosition(20000);
    HostTick(3);
    HostSyncVis();
    MeasureIdleTick();
    MemoryFigures.push_back({"writable image of vis_sorivel.dll (records and runtime)",
                             WritableImageBytes(Module()->ModuleInstance)});
    HostStopVis();
    HostDestroy();
    return true;
}

// The plug-in linked into this program: frames, long lyric, wasted frames, song change.
bool LinkedPluginPhase(const SongFiles& songs) {
    std::string iniPath = ProgramFolder() + "plugin.ini";
    for (int transparent = 0; transparent < 2; transparent++) {
        WriteBenchSettings(iniPath, transparent);
        HostCreate(HostFolderForLinkedPlugin());
        HostSetPlaylist(Playlist(songs), 0);
        HostSetPosition(20000);
        HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr));
        if (!Check(HostStartVis() == 0, "the linked plug-in did not start"))
            return false;
        HostTick(3);
        HostSyncVis();
        if (transparent) {
            // The first capture is taken at initialise; a frame without it would be opaque.
            if (!Check(DisplayState.BackgroundSnapshot != nullptr, "no background snapshot"))
                return false;
            Progress("transparent frame");
            MeasureTransparentFrame();
        } else {
            Progress("frames");
            MeasureFrames();
            int songSeconds = Options.Quick ? 30 : 240;
            Progress("wasted frames");
            MeasureWastedFrames(0, songSeconds);
            MeasureWastedFrames(1, songSeconds);
            HostSetCurrent(1);
            HostTick(1);
            HostSyncVis();
            MemoryFigures.push_back(
                {"lyric text block (320-line lyric)",
                 LyricTimeline.Text ? static_cast<double>(GlobalSize(LyricTimeline.Text)) : 0});
            Progress("song change");
            MeasureSongChange(songs);
            Progress("long lyric");
            MeasureLongLyric(songs);
        }
        HostStopVis();
        HostDestroy();
    }
    DeleteFileA(iniPath.c_str());
    return true;
}

// A figure that could not be measured is a broken benchmark, not a fast plug-in: a timed job
// that took no time, or a frame count of zero (the link no longer wraps the frame functions).
bool AllMeasured() {
    bool ok = true;
    for (const Figure& f : Figures) {
        if (f.Unit == "%")
            continue; // a module that does nothing may use no measurable CPU in a short run
        if (f.Measured.Median <= 0 || f.Floor.Median <= 0) {
            fprintf(stderr, "bench: %s was not measured\n", f.Name.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak")
        return PeakChild(argv[2], argv[3], atoi(argv[4]));
    ParseArguments(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    DrawFrame = CountedFrame;

    std::string folder = NewWorkFolder("dll");
    SongFiles songs = MakeSongs(folder + "songs\\");
    Progress("idle tick");
    if (!RealPluginPhase(folder, songs))
        return 2;
    Progress("CPU while playing");
    if (!MeasurePlayingCpu(folder, songs))
        return 2;
    if (!LinkedPluginPhase(songs))
        return 2;

    MemoryFigures.push_back({"static records: Settings", sizeof(Settings)});
    MemoryFigures.push_back({"static records: DisplayState", sizeof(DisplayState)});
    MemoryFigures.push_back({"static records: LyricTimeline", sizeof(LyricTimeline)});
    MemoryFigures.push_back({"static records: ScrollState", sizeof(ScrollState)});
    MemoryFigures.push_back({"static records: StatusText, LastTitle, HostDirectory",
                             StatusTextSize + TitleBufferSize + PathBufferSize});
    MemoryFigures.push_back({"static records: SongPath, LyricFileName", 2 * LyricPathSize});
    Progress("peak working set");
    double withPlugin = RunPeakChild("dll"), withoutPlugin = RunPeakChild("none");
    if (!Check(withPlugin > 0 && withoutPlugin > 0, "a peak working-set child failed"))
        return 2;
    MemoryFigures.push_back({"peak working set, host playing with the plug-in", withPlugin});
    MemoryFigures.push_back({"peak working set, host playing a module that does nothing",
                             withoutPlugin});
    MemoryFigures.push_back({"peak working set, difference", withPlugin - withoutPlugin});

    for (const std::string& work : WorkFolders)
        RemoveFolder(work);
    Progress("done");
    PrintTable();
    WriteJson();
    WriteMarkdown();
    return AllMeasured() ? 0 : 3;
}
