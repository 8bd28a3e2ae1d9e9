// What the plug-in costs the player that hosts it, each figure divided by the floor of the same
// job measured in the same run, on the same window and font, so the ratios hold on a busy
// machine. Prints one table and writes it as JSON (default build\bench\results.json).
//
//   sorivel_bench.exe [--quick] [--out file.json] [--play-seconds n]
//
// The idle tick and the playing CPU use the real DLL loaded into the stand-in host. The frame,
// long-lyric, wasted-frame and song-change figures call the plug-in's own operations, so they
// run the plug-in code linked into this program (the same sources the DLL is built from).
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <cstdio>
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
    std::string Target; // e.g. "<= 1.10"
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
std::vector<std::pair<std::string, double>> MemoryFigures; // name, bytes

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

Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty())
        return {0, 0, 0};
    std::sort(samples.begin(), samples.end());
    size_t last = samples.size() - 1;
    return {samples[last / 2], samples[last / 10], samples[last - last / 10]};
}

// Runs `job` and `floor` alternately, `rounds` times each, `iterations` calls per round, and
// gives the time per call. Alternating keeps a change in the machine's load from favouring
// one side.
template <typename Job, typename FloorJob>
void MeasurePair(int rounds, int iterations, Job job, FloorJob floor, Spread* jobTime,
                 Spread* floorTime) {
    std::vector<double> jobSamples, floorSamples;
    for (int round = 0; round < rounds; round++) {
        double start = NowMicroseconds();
        for (int i = 0; i < iterations; i++)
            job();
        double middle = NowMicroseconds();
        for (int i = 0; i < iterations; i++)
            floor();
        double end = NowMicroseconds();
        jobSamples.push_back((middle - start) / iterations);
        floorSamples.push_back((end - middle) / iterations);
    }
    *jobTime = SpreadOf(jobSamples);
    *floorTime = SpreadOf(floorSamples);
}

void AddRatioFigure(const char* name, const Spread& measured, const Spread& floor,
                    const char* target, const std::string& note = std::string()) {
    Figure figure;
    figure.Name = name;
    figure.Unit = "us";
    figure.Measured = measured;
    figure.Floor = floor;
    figure.Target = target;
    figure.Ratio = floor.Median > 0 ? measured.Median / floor.Median : 0;
    figure.HasFloor = true;
    figure.Note = note;
    Figures.push_back(figure);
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

// A lyric of `lines` timed lines, one every three seconds from 0:03, each of ordinary length.
std::string LyricText(int lines) {
    std::string text;
    char line[96];
    for (int i = 0; i < lines; i++) {
        int seconds = 3 + 3 * i;
        wsprintfA(line, "[%02d:%02d]line %d of the sample lyric, sung at an easy pace\r\n",
                  seconds / 60, seconds % 60, i + 1);
        text += line;
    }
    return text;
}

// The settings every phase starts from: a plain window of the benchmark's size, placed where
// it covers a part of the host window, and nothing that would move or resize it on its own.
void WriteBenchSettings(const std::string& iniPath, int transparent) {
    const char* section = "Sorivel";
    const char* keys[][2] = {
        {"Screen_x", "120"},      {"Screen_y", "120"},  {"Screen_w", "380"},
        {"Screen_h", "200"},      {"AlwaysOnTop", "0"}, {"Border", "1"},
        {"ScrollMode", "0"},      {"FontSize", "10"},   {"LineSpace", "2"},
        {"WithinMP3", "0"},       {"SameDir", "1"},     {"HideNoLyric", "0"},
        {"AutoMinimize", "0"},    {"AutoFitToText", "0"}, {"CenterH", "0"},
        {"CenterV", "0"},         {"CustomPathEnabled", "0"},
    };
    DeleteFileA(iniPath.c_str());
    for (auto& key : keys)
        WritePrivateProfileStringA(section, key[0], key[1], iniPath.c_str());
    WritePrivateProfileStringA(section, "Transparent", transparent ? "1" : "0", iniPath.c_str());
}

// A song folder with two songs: a short lyric and a long one, each as a .txt beside an .mp3
// that holds no tag.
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
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    wsprintfA(name, "%ssorivel-bench-%s-%lu-%lu\\", temp, what, GetCurrentProcessId(),
              GetTickCount());
    CreateDirectoryA(name, nullptr);
    return name;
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
    Spread tick, floor;
    OnVisThread([&] {
        HWND host = Module()->HostWindow;
        char title[TitleBufferSize];
        MeasurePair(
            Rounds(), Iterations(2000), [&] { Module()->RenderTick(Module()); },
            [&] {
                ReadHostTitle(host, title);
                QueryPlaybackPosition(host);
                QuerySongLength(host);
            },
            &tick, &floor);
    });
    AddRatioFigure("idle tick", tick, floor, "<= 1.10");
}

// Frames at the window's size, against filling a bitmap of that size and one copy to the
// window. The floor's bitmap and contexts are made once: the frame makes its own every time,
// and that is part of what it costs.
void MeasureFrames() {
    Spread vertical, horizontal, floorV, floorH;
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

        Settings.ScrollMode = 0;
        UpdateVerticalScroll(LyricTimeline.Entries[5].StartTime + 1500, 240000);
        MeasurePair(Rounds(), Iterations(400), [&] { DrawVerticalFrame(target); }, floor,
                    &vertical, &floorV);

        Settings.ScrollMode = 1;
        MeasureRibbon();
        UpdateHorizontalScroll(LyricTimeline.Entries[5].StartTime + 1500);
        MeasurePair(Rounds(), Iterations(400), [&] { DrawHorizontalFrame(target); }, floor,
                    &horizontal, &floorH);
        Settings.ScrollMode = 0;

        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteObject(brush);
        DeleteDC(memory);
        ReleaseDC(window, target);
    });
    int visible = LineHeight > 0 ? Settings.Screen_h / LineHeight : 0;
    char note[80];
    wsprintfA(note, "%dx%d, line height %d: %d lines visible", Settings.Screen_w,
              Settings.Screen_h, LineHeight, visible);
    AddRatioFigure("frame, vertical", vertical, floorV, "<= 2.0", note);
    AddRatioFigure("frame, horizontal", horizontal, floorH, "<= 2.0", note);
}

// The transparent frame, against one copy of the snapshot and one copy to the window.
void MeasureTransparentFrame() {
    Spread frame, floor;
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int w = Settings.Screen_w, h = Settings.Screen_h;
        HDC snapshot = CreateCompatibleDC(target);
        HGDIOBJ oldSnapshot = SelectObject(snapshot, DisplayState.BackgroundSnapshot);
        HDC memory = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

        UpdateVerticalScroll(LyricTimeline.Entries[5].StartTime + 1500, 240000);
        MeasurePair(
            Rounds(), Iterations(400), [&] { DrawVerticalFrame(target); },
            [&] {
                BitBlt(memory, 0, 0, w, h, snapshot, 0, 0, SRCCOPY);
                BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
            },
            &frame, &floor);

        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
        SelectObject(snapshot, oldSnapshot);
        DeleteDC(snapshot);
        ReleaseDC(window, target);
    });
    AddRatioFigure("frame, transparent", frame, floor, "<= 2.0");
}

// A frame in the middle of a full-length lyric against one of a short lyric showing as many
// lines: what the entries outside the window cost.
void MeasureLongLyric(const SongFiles& songs) {
    Spread longFrame, shortFrame;
    OnVisThread([&] {
        HWND window = DisplayState.LyricWindow;
        HDC target = GetDC(window);
        int half = Settings.Screen_h / 2;
        std::vector<double> longSamples, shortSamples;
        for (int round = 0; round < Rounds(); round++) {
            for (int which = 0; which < 2; which++) {
                bool isLong = which == 0;
                LoadLyricFile(isLong ? songs.LongLyric.c_str() : songs.ShortLyric.c_str());
                int middle = isLong ? LyricTimeline.Count / 2 : 6;
                ScrollState.ScrollOffset = middle * LineHeight + half;
                ScrollState.CurrentLine = middle + 1;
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
    AddRatioFigure("long lyric", longFrame, shortFrame, "<= 1.05",
                   "320 entries vs 12, the same number of lines in view");
}

// Frames the render tick draws over a whole song on a simulated clock, against the number of
// distinct pictures (offset and line pairs) the same run passes through.
long FramesDrawn = 0;

} // namespace

// The plug-in's render tick calls the frame functions from another object file; the link
// wraps those calls (see CMakeLists.txt) so the benchmark can count the frames drawn.
extern "C" {
void __real__Z17DrawVerticalFrameP5HDC__(HDC target);
void __real__Z19DrawHorizontalFrameP5HDC__(HDC target);
void __wrap__Z17DrawVerticalFrameP5HDC__(HDC target) {
    FramesDrawn++;
    __real__Z17DrawVerticalFrameP5HDC__(target);
}
void __wrap__Z19DrawHorizontalFrameP5HDC__(HDC target) {
    FramesDrawn++;
    __real__Z19DrawHorizontalFrameP5HDC__(target);
}
}

namespace {

void MeasureWastedFrames(int scrollMode) {
    const int songSeconds = 240;
    long frames = 0, distinct = 0;
    OnVisThread([&] {
        Settings.ScrollMode = scrollMode;
        if (scrollMode)
            MeasureRibbon();
        LastTitle[0] = 0; // the next tick looks the song up and fits the window
        Module()->RenderTick(Module());
        long before = FramesDrawn;
        int lastOffset = ScrollState.ScrollOffset, lastLine = ScrollState.CurrentLine;
        int delay = Module()->Delay > 0 ? Module()->Delay : 25;
        for (int ms = 0; ms <= songSeconds * 1000; ms += delay) {
            HostSetPosition(ms);
            Module()->RenderTick(Module());
            if (ScrollState.ScrollOffset != lastOffset || ScrollState.CurrentLine != lastLine)
                distinct++;
            lastOffset = ScrollState.ScrollOffset;
            lastLine = ScrollState.CurrentLine;
        }
        frames = FramesDrawn - before;
        Settings.ScrollMode = 0;
    });
    Figure figure;
    figure.Name = scrollMode ? "wasted frames, horizontal" : "wasted frames, vertical";
    figure.Unit = "frames";
    figure.Measured = {static_cast<double>(frames), static_cast<double>(frames),
                       static_cast<double>(frames)};
    figure.Floor = {static_cast<double>(distinct), static_cast<double>(distinct),
                    static_cast<double>(distinct)};
    figure.Target = "== 1.00";
    figure.Ratio = distinct > 0 ? static_cast<double>(frames) / distinct : 0;
    figure.HasFloor = true;
    figure.Note = "4-minute song, a tick every Delay ms";
    Figures.push_back(figure);
}

// A song change (lookup, parse and fit of the full-length lyric) against reading its file and
// measuring its lines with the lyric font.
void MeasureSongChange(const SongFiles& songs) {
    Spread change, floor;
    OnVisThread([&] {
        HWND host = Module()->HostWindow;
        std::vector<char> buffer(1 << 20);
        // The entry-file query names the song, so the host's playlist file (its own work, on its
        // own thread) is left out of what the plug-in is charged for.
        HostSetWritePlaylistFile(false);
        MeasurePair(
            Rounds(), Iterations(40),
            [&] {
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
                SIZE size;
                DWORD start = 0;
                for (DWORD i = 0; i < read; i++) {
                    if (buffer[i] == '\n') {
                        GetTextExtentPoint32A(memory, buffer.data() + start, i - start, &size);
                        start = i + 1;
                    }
                }
                SelectObject(memory, oldFont);
                DeleteDC(memory);
            },
            &change, &floor);
        HostSetWritePlaylistFile(true);
    });
    AddRatioFigure("song change", change, floor, "<= 1.5", "320-line lyric beside the song");
}

// -------------------------------------------------------------- CPU while playing

// The vis module that does nothing: the other side of the playing-CPU comparison.
PluginModule* NullModuleByIndex(int index);
int NullInitialise(PluginModule*) { return 0; }
int NullRender(PluginModule*) { return 0; }
void NullQuit(PluginModule*) {}
void NullConfigure(PluginModule*) {}
char NullDescription[] = "Nothing";
PluginModule NullModule = {NullDescription, nullptr, nullptr, 0, 0, 25, 25, 0, 2, {}, {},
                           NullConfigure,   NullInitialise, NullRender, NullQuit, nullptr};
PluginHeader NullHeader = {0x101, NullDescription, NullModuleByIndex};
PluginModule* NullModuleByIndex(int index) { return index == 0 ? &NullModule : nullptr; }
PluginHeader* NullGetHeader() { return &NullHeader; }

double ThreadCpuSeconds(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread)
        return 0;
    FILETIME created, exited, kernel, user;
    double seconds = 0;
    if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        ULARGE_INTEGER k, u;
        k.LowPart = kernel.dwLowDateTime;
        k.HighPart = kernel.dwHighDateTime;
        u.LowPart = user.dwLowDateTime;
        u.HighPart = user.dwHighDateTime;
        seconds = static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
    }
    CloseHandle(thread);
    return seconds;
}

// Percent of one core the vis thread used while playing for `milliseconds` in real time.
double PlayingCpuPercent(int milliseconds) {
    HostSetPosition(0);
    double before = ThreadCpuSeconds(HostVisThreadId());
    double start = NowMicroseconds();
    HostPlayRealTime(milliseconds);
    double elapsed = (NowMicroseconds() - start) / 1e6;
    double used = ThreadCpuSeconds(HostVisThreadId()) - before;
    return elapsed > 0 ? 100.0 * used / elapsed : 0;
}

std::vector<HostSong> Playlist(const SongFiles& songs) {
    return {{songs.ShortSong, "Twelve Lines", 240}, {songs.LongSong, "Many Lines", 1000}};
}

SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// The peak working set of a process that only hosts one module and plays for two seconds:
// run as a child of its own, so neither figure carries the other's peak.
int PeakChild(const std::string& which, const std::string& outPath) {
    std::string folder = NewWorkFolder(which.c_str());
    SongFiles songs = MakeSongs(folder + "songs\\");
    bool real = which == "dll";
    HostCreate(real ? folder : HostFolderForLinkedPlugin());
    HostSetPlaylist(Playlist(songs), 0);
    if (real) {
        CreateDirectoryA((folder + "Plugins").c_str(), nullptr);
        WriteBenchSettings(folder + "Plugins\\plugin.ini", 0);
        if (!HostLoadPlugin(SORIVEL_DLL_PATH))
            return 2;
    } else {
        HostUseLinkedPlugin(NullGetHeader, GetModuleHandleA(nullptr));
    }
    HostStartVis();
    HostPlayRealTime(2000);
    HostStopVis();
    HostDestroy();
    WriteFileText(outPath, std::to_string(PeakWorkingSet()));
    return 0;
}

double RunPeakChild(const char* which) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string outPath = NewWorkFolder("peak") + "peak.txt";
    std::string command = std::string("\"") + program + "\" --peak " + which + " \"" + outPath + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0;
    WaitForSingleObject(process.hProcess, 120000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    char text[32] = {};
    HANDLE file = CreateFileA(outPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    return atof(text);
}

// ----------------------------------------------------------------------- output

std::string Number(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void PrintTable() {
    printf("\n%-26s %26s %26s %8s %8s  %s\n", "figure", "measured (p10-p90)", "floor (p10-p90)",
           "ratio", "target", "note");
    for (const Figure& f : Figures) {
        int d = f.Unit == "us" ? 1 : (f.Unit == "%" ? 3 : 0);
        std::string measured = Number(f.Measured.Median, d) + " " + f.Unit + " (" +
                               Number(f.Measured.Low, d) + "-" + Number(f.Measured.High, d) + ")";
        std::string floor = f.HasFloor ? Number(f.Floor.Median, d) + " " + f.Unit + " (" +
                                             Number(f.Floor.Low, d) + "-" +
                                             Number(f.Floor.High, d) + ")"
                                       : "-";
        printf("%-26s %26s %26s %8s %8s  %s\n", f.Name.c_str(), measured.c_str(), floor.c_str(),
               Number(f.Ratio, 3).c_str(), f.Target.c_str(), f.Note.c_str());
    }
    printf("\nmemory\n");
    for (auto& m : MemoryFigures)
        printf("  %-44s %12.0f bytes\n", m.first.c_str(), m.second);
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

void WriteJson() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::string json = "{\n  \"cores\": " + std::to_string(system.dwNumberOfProcessors) +
                       ",\n  \"quick\": " + (Options.Quick ? "true" : "false") +
                       ",\n  \"figures\": [\n";
    for (size_t i = 0; i < Figures.size(); i++) {
        const Figure& f = Figures[i];
        json += "    {\"name\": " + JsonText(f.Name) + ", \"unit\": " + JsonText(f.Unit) +
                ", \"measured\": " + JsonSpread(f.Measured) +
                (f.HasFloor ? ", \"floor\": " + JsonSpread(f.Floor) : std::string()) +
                ", \"ratio\": " + Number(f.Ratio, 4) + ", \"target\": " + JsonText(f.Target) +
                ", \"note\": " + JsonText(f.Note) + "}" + (i + 1 < Figures.size() ? "," : "") +
                "\n";
    }
    json += "  ],\n  \"memory\": {\n";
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
        for (size_t at = folder.find_first_of("\\/"); ; at = folder.find_first_of("\\/", at + 1)) {
            CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
            if (at == std::string::npos)
                break;
        }
    }
    WriteFileText(Options.OutPath, json);
    printf("\nresults written to %s\n", Options.OutPath.c_str());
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return PeakChild(argv[2], argv[3]);
    ParseArguments(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    int playRounds = Options.Quick ? 1 : 3;

    // The real DLL in a host folder of its own: idle tick and playing CPU.
    std::string folder = NewWorkFolder("dll");
    SongFiles songs = MakeSongs(folder + "songs\\");
    if (!Check(HostCreate(folder), "host window not created"))
        return 2;
    CreateDirectoryA((folder + "Plugins").c_str(), nullptr);
    WriteBenchSettings(folder + "Plugins\\plugin.ini", 0);
    HostSetPlaylist(Playlist(songs), 0);
    HostSetPosition(20000);
    if (!Check(HostLoadPlugin(SORIVEL_DLL_PATH) != nullptr, "plug-in not loaded") ||
        !Check(HostStartVis() == 0, "plug-in did not start"))
        return 2;
    HostTick(3);
    MeasureIdleTick();
    std::vector<double> pluginCpu;
    for (int round = 0; round < playRounds; round++)
        pluginCpu.push_back(PlayingCpuPercent(Options.PlaySeconds * 1000));
    HostStopVis();
    HostDestroy();

    // The module that does nothing, same playlist and clock.
    folder = NewWorkFolder("none");
    songs = MakeSongs(folder + "songs\\");
    HostCreate(HostFolderForLinkedPlugin());
    HostSetPlaylist(Playlist(songs), 0);
    HostUseLinkedPlugin(NullGetHeader, GetModuleHandleA(nullptr));
    HostStartVis();
    std::vector<double> nullCpu;
    for (int round = 0; round < playRounds; round++)
        nullCpu.push_back(PlayingCpuPercent(Options.PlaySeconds * 1000));
    HostStopVis();
    HostDestroy();

    Figure cpu;
    cpu.Name = "CPU while playing";
    cpu.Unit = "%";
    cpu.Measured = SpreadOf(pluginCpu);
    cpu.Floor = SpreadOf(nullCpu);
    cpu.HasFloor = true;
    cpu.Ratio = cpu.Measured.Median - cpu.Floor.Median; // the difference, in % of one core
    cpu.Target = "<= 0.5";
    cpu.Note = std::to_string(Options.PlaySeconds) + " s real time, 40 ticks/s; ratio column = " +
               "difference in % of a core";
    Figures.push_back(cpu);

    // The plug-in linked into this program: frames, long lyric, wasted frames, song change.
    std::string iniPath = ProgramFolder() + "plugin.ini";
    for (int transparent = 0; transparent < 2; transparent++) {
        WriteBenchSettings(iniPath, transparent);
        HostCreate(HostFolderForLinkedPlugin());
        HostSetPlaylist(Playlist(songs), 0);
        HostSetPosition(20000);
        HostUseLinkedPlugin(winampVisGetHeader, GetModuleHandleA(nullptr));
        if (!Check(HostStartVis() == 0, "linked plug-in did not start"))
            return 2;
        HostTick(3);
        if (transparent) {
            MeasureTransparentFrame();
        } else {
            MeasureFrames();
            MeasureWastedFrames(0);
            MeasureWastedFrames(1);
            HostSetCurrent(1);
            HostTick(1);
            MemoryFigures.push_back(
                {"lyric text block (320-line lyric)",
                 LyricTimeline.Text ? static_cast<double>(GlobalSize(LyricTimeline.Text)) : 0});
            MeasureSongChange(songs);
            MeasureLongLyric(songs);
        }
        HostStopVis();
        HostDestroy();
    }
    DeleteFileA(iniPath.c_str());

    MemoryFigures.push_back({"static records: Settings", sizeof(Settings)});
    MemoryFigures.push_back({"static records: DisplayState", sizeof(DisplayState)});
    MemoryFigures.push_back({"static records: LyricTimeline", sizeof(LyricTimeline)});
    MemoryFigures.push_back({"static records: ScrollState", sizeof(ScrollState)});
    MemoryFigures.push_back({"static records: StatusText, LastTitle, HostDirectory",
                             StatusTextSize + TitleBufferSize + PathBufferSize});
    MemoryFigures.push_back({"static records: SongPath, LyricFileName", 2 * LyricPathSize});
    double withPlugin = RunPeakChild("dll"), withoutPlugin = RunPeakChild("none");
    MemoryFigures.push_back({"peak working set, host playing with the plug-in", withPlugin});
    MemoryFigures.push_back({"peak working set, host playing a module that does nothing",
                             withoutPlugin});
    MemoryFigures.push_back({"peak working set, difference", withPlugin - withoutPlugin});

    PrintTable();
    WriteJson();
    return 0;
}
