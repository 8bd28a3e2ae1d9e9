// The figures of playing: the idle tick, a song change, the lookups a scrolling title costs,
// the CPU of real-time play against the comparison modules, and memory.
#include <cstdio>
#include "bench/figures.h"
#include "display/fit.h"
#include "display/scroll.h"
#include "host/files.h"
#include "host/host.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

// The lookups the host has seen since its log was last cleared: each lookup asks for the
// playlist position once, and nothing else the plug-in does asks for it.
int LookupsInLog() {
    int lookups = 0;
    for (const HostLogEntry& entry : HostQueryLog()) {
        if (entry.Query == HostQuery::PlaylistPosition) {
            lookups++;
        }
    }
    return lookups;
}

// Plays `milliseconds` of the current song on the playback clock from `from`: a render pass
// every Delay ms and, with the scrolling title on, a scroll step every 200 ms, as the player's
// timer takes them. Returns the passes granted.
int PlayOnClock(int from, int milliseconds) {
    int delay = Module()->Delay > 0 ? Module()->Delay : 25;
    int ticks = 0;
    for (int ms = 0; ms <= milliseconds; ms += delay) {
        if (ms > 0 && ms % 200 < delay) {
            HostScrollTitle();
        }
        HostSetPosition(from + ms);
        HostTick(1);
        ticks++;
    }
    return ticks;
}

// A playback change made while the title scrolls; its lookups are counted over the change and
// the two seconds of play after it.
struct PlaybackChange {
    const char* Name;
    void (*Make)();
};

const PlaybackChange PlaybackChanges[] = {
    {"a pause and its resume",
     [] {
         HostPause();
         HostTick(8);
         HostPlay();
     }},
    {"a stop and play again",
     [] {
         HostStop();
         HostTick(8);
         HostPlay();
     }},
    {"the playlist number turned off", [] { HostSetTitleNumber(false); }},
    {"the playlist number turned on", [] { HostSetTitleNumber(true); }},
};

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
    if (elapsed <= 0) {
        return {0, 0, ticks};
    }
    return {100.0 * thread / elapsed, 100.0 * process / elapsed, ticks};
}

} // namespace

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
    Figures.push_back(RatioFigure("idle tick", times[0], times[1], "<= 1.10",
                                  "real DLL; floor: title, position, length"));
}

// A song change (lookup, parse and fit of the full-length lyric) against the work every change
// must do: read the lyric file, measure its lines with the lyric font, ask the host the
// lookup's three questions, and move the window.
void MeasureSongChange(const SongFiles& songs) {
    std::vector<Spread> t;
    OnVisThread([&] {
        HWND host = Module()->HostWindow;
        // The entry-file query names the song, so the host's playlist file (its own work, on its
        // own thread) is left out of what the plug-in is charged for.
        HostSetWritePlaylistFile(false);
        auto read = [&] {
            HANDLE file = CreateFileA(songs.LongLyric.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                return;
            }
            DWORD size = GetFileSize(file, nullptr);
            HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, size + 8);
            DWORD got = 0;
            ReadFile(file, block, size, &got, nullptr);
            CloseHandle(file);
            GlobalFree(block);
        };
        // The queries a lookup must send: playlist position, host version, entry file.
        auto queries = [&] {
            int index = QueryPlaylistPosition(host);
            QueryHostVersion(host);
            QueryPlaylistEntryFile(host, index);
        };
        // The fit's move, to where the window already is: what FitWindow does after measuring
        // when the width is not fitted to the text.
        auto move = [&] {
            MoveWindow(DisplayState.LyricWindow, Settings.Screen_x, Settings.Screen_y,
                       Settings.Screen_w, Settings.Screen_h, TRUE);
        };
        // One extent per line of the lyric the change before it loaded (the same 320 lines
        // every time), with the lyric font in a context made once: what the fit's measuring
        // cannot do without.
        HDC screen = GetDC(nullptr);
        HDC measuring = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldFont = SelectObject(measuring, DisplayState.LyricFont);
        auto measure = [&] {
            SIZE extent;
            for (int i = 0; i < LyricTimeline.Count && LyricTimeline.Text; i++) {
                const LyricEntry& entry = LyricTimeline.Entries[i];
                if (entry.TextLength > 0) {
                    GetTextExtentPoint32A(measuring, LyricTimeline.Text + entry.TextOffset,
                                          entry.TextLength, &extent);
                }
            }
        };
        t = MeasureTogether(Rounds(), Iterations(40),
                            {[&] {
                                 LocateLyrics(host);
                                 FitWindow();
                             },
                             [&] {
                                 read();
                                 measure();
                                 queries();
                                 move();
                             },
                             [&] {
                                 read();
                                 measure();
                             },
                             queries, [&] { LocateLyrics(host); }, [&] { FitWindow(); },
                             [&] { MeasureRibbon(); }, move, read, measure});
        SelectObject(measuring, oldFont);
        DeleteDC(measuring);
        HostSetWritePlaylistFile(true);
    });
    char note[120];
    wsprintfA(note, "%d-line lyric beside the song; floor: read + measure + queries + move",
              LyricTimeline.Count);
    const char* name = "song change";
    Figures.push_back(RatioFigure(name, t[0], t[1], "<= 1.10", note));
    AddPart(name, "song change / (read + measure)", t[0], t[2],
            "the change against the old floor: read the file, measure its lines");
    AddPart(name, "the lookup's host queries", t[3], t[2],
            "playlist position, version, entry file");
    AddPart(name, "LocateLyrics alone", t[4], t[2], "tag probe, open, read, parse");
    AddPart(name, "FitWindow alone", t[5], t[2], "ribbon measure, move");
    AddPart(name, "MeasureRibbon alone", t[6], t[2], "the fit's measuring of the lines");
    AddPart(name, "the fit's MoveWindow alone", t[7], t[2], "same place and size");
    AddPart(name, "reading the lyric file alone", t[8], t[2], "open, size, allocate, read, close");
    AddPart(name, "measuring its lines alone", t[9], t[2],
            "one GetTextExtentPoint32A per line, kept context");
}

// A minute of each song with the host's scrolling title on, on the playback clock; each song
// is a change from the one before, so its one lookup is due. Then the playback changes that may
// each cost one harmless lookup.
void MeasureLookups(int seconds) {
    HostSetScrollingTitle(true);
    const int order[] = {1, 0};
    int lookups = 0, ticks = 0;
    for (int song : order) {
        HostClearQueryLog();
        HostSetCurrent(song);
        ticks += PlayOnClock(0, seconds * 1000);
        lookups += LookupsInLog();
    }
    int songs = static_cast<int>(sizeof order / sizeof order[0]);
    char note[160];
    snprintf(note, sizeof note,
             "real DLL, %d songs, %d s each, %d ticks, the host's scrolling title on; counted: "
             "playlist-position queries",
             songs, seconds, ticks);
    const char* name = "lookups per song, scrolling title";
    Figures.push_back(
        CountFigure(name, "lookups", static_cast<double>(lookups) / songs, 1, "== 1.00", note));
    for (const PlaybackChange& change : PlaybackChanges) {
        PlayOnClock(10000, 1000);
        HostClearQueryLog();
        change.Make();
        PlayOnClock(11000, 2000);
        Figure figure = CountFigure(std::string(name) + ": " + change.Name, "lookups",
                                    LookupsInLog(), 0, "", "scrolling on; allowed: one each");
        figure.HasFloor = false;
        figure.Ratio = figure.Measured.Median;
        Parts.push_back(figure);
    }
    HostSetScrollingTitle(false);
}

bool MeasurePlayingCpu(const std::string& folder, const SongFiles& songs) {
    int rounds = Options.Quick ? 1 : 3;
    // The linked plug-in plays twice: with its own frames, and with today's whole frames.
    const Hosted order[] = {Hosted::RealPlugin, Hosted::LinkedPlugin, Hosted::QueriesAndWindow,
                            Hosted::Nothing, Hosted::LinkedPlugin};
    const int contenders = sizeof order / sizeof order[0];
    const int wholeFrames = 4;
    std::vector<double> thread[contenders], process[contenders], frameShare, perFrame[2];
    int ticks = 0;
    long frames[2] = {0, 0};
    double frameTime[2] = {0, 0};
    for (int round = 0; round < rounds; round++) {
        for (int k = 0; k < contenders; k++) {
            WholeFramesOnly = k == wholeFrames;
            if (!StartHost(order[k], folder, songs)) {
                fprintf(stderr, "bench: host for the playing CPU did not start\n");
                WholeFramesOnly = false;
                return false;
            }
            long framesBefore = FramesDrawn;
            double timeBefore = FrameMicroseconds;
            double start = NowMicroseconds();
            PlayingCpu cpu = MeasurePlaying(Options.PlaySeconds * 1000);
            double elapsed = NowMicroseconds() - start;
            thread[k].push_back(cpu.VisThread);
            process[k].push_back(cpu.Process);
            if (order[k] == Hosted::RealPlugin) {
                ticks = cpu.Ticks;
            }
            if (order[k] == Hosted::LinkedPlugin) {
                int which = WholeFramesOnly ? 1 : 0;
                long played = FramesDrawn - framesBefore;
                double time = FrameMicroseconds - timeBefore;
                frames[which] += played;
                frameTime[which] += time;
                perFrame[which].push_back(played > 0 ? time / played : 0);
                if (!WholeFramesOnly) {
                    frameShare.push_back(elapsed > 0 ? 100.0 * time / elapsed : 0);
                }
            }
            StopHost();
        }
    }
    WholeFramesOnly = false;
    double step = ThreadClockStep();
    char stepNote[160];
    snprintf(stepNote, sizeof stepNote,
             "; the thread clock counts in steps of %.1f ms, %.3f points over one play",
             step * 1000, Options.PlaySeconds > 0 ? step * 100 / Options.PlaySeconds : 0);
    Figures.push_back(CpuFigure("CPU while playing", thread[0], thread[2], "<= +0.15",
                                "vis thread, " + std::to_string(Options.PlaySeconds) +
                                    " s real time, " + std::to_string(ticks) + " ticks, " +
                                    std::to_string(rounds) +
                                    " rounds; floor: a module that owns a window and sends the "
                                    "three queries; ratio column: difference in % of a core" +
                                    stepNote));
    char note[160];
    snprintf(note, sizeof note,
             "vertical, linked plug-in in real-time play: %ld frames of %.0f us against %ld "
             "whole frames of %.0f us",
             frames[0], frames[0] ? frameTime[0] / frames[0] : 0, frames[1],
             frames[1] ? frameTime[1] / frames[1] : 0);
    Figures.push_back(RatioFigure("frame in play", SpreadOf(perFrame[0]), SpreadOf(perFrame[1]),
                                  "<= 0.55", note));
    const char* name = "CPU while playing";
    Parts.push_back(CpuFigure(std::string(name) + ": the plug-in beyond a module doing nothing",
                              thread[0], thread[3], "", "the old floor"));
    Parts.push_back(CpuFigure(std::string(name) + ": the three queries and a window", thread[2],
                              thread[3], "",
                              "a module doing only that; floor: the module that does nothing"));
    snprintf(note, sizeof note, "linked copy of the plug-in, same play: %ld frames, %.0f us each",
             frames[0], frames[0] ? frameTime[0] / frames[0] : 0);
    Parts.push_back(CpuFigure(std::string(name) + ": time in frames", frameShare,
                              std::vector<double>(), "", note));
    Parts.push_back(CpuFigure(std::string(name) + ": the linked copy of the plug-in", thread[1],
                              thread[3], "",
                              "the same play with the plug-in linked into the bench"));
    Parts.push_back(CpuFigure(std::string(name) + ": the linked copy, today's whole frames",
                              thread[wholeFrames], thread[3], "",
                              "the same play, every frame drawn whole"));
    Parts.push_back(CpuFigure(std::string(name) + ": whole host", process[0], process[3], "",
                              "all threads, the host's answers to the queries included"));
    return true;
}

int PeakChild(const std::string& which, const std::string& outPath, int playMs) {
    std::string folder = NewWorkFolder(which.c_str());
    SongFiles songs = MakeSongs(folder + "songs\\");
    int result = 0;
    // "kept" and "whole": the linked plug-in with its own frames or today's whole frames.
    Hosted hosted = which == "dll" ? Hosted::RealPlugin : Hosted::Nothing;
    if (which == "kept" || which == "whole") {
        hosted = Hosted::LinkedPlugin;
        WholeFramesOnly = which == "whole";
    }
    if (StartHost(hosted, folder, songs)) {
        HostPlayRealTime(playMs);
        WriteBenchFile(outPath,
                       std::to_string(PeakWorkingSet()) + " " +
                           std::to_string(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)));
    } else {
        result = 2;
    }
    StopHost();
    RemoveWorkFolders();
    return result;
}

namespace {

// A child of its own for each peak, so neither figure carries the other's.
// The child's peak working set; `gdiObjects`, when given, gets its GDI object count.
double RunPeakChild(const char* which, double* gdiObjects = nullptr) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string outPath = NewWorkFolder("peak") + "peak.txt";
    std::string command = std::string("\"") + program + "\" --peak " + which + " \"" + outPath +
                          "\" " + std::to_string(Options.Quick ? 500 : 3000);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 0;
    }
    WaitForSingleObject(process.hProcess, 120000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string answer;
    ReadWholeFile(outPath, &answer);
    size_t space = answer.find(' ');
    if (gdiObjects != nullptr && space != std::string::npos) {
        *gdiObjects = atof(answer.c_str() + space + 1);
    }
    return atof(answer.c_str());
}

} // namespace

bool MeasureMemory() {
    MemoryFigures.push_back({"static records: Settings", sizeof(Settings)});
    MemoryFigures.push_back({"static records: DisplayState", sizeof(DisplayState)});
    MemoryFigures.push_back({"static records: LyricTimeline", sizeof(LyricTimeline)});
    MemoryFigures.push_back({"static records: ScrollState", sizeof(ScrollState)});
    MemoryFigures.push_back({"static records: StatusText, LastTitle, HostDirectory",
                             StatusTextSize + TitleBufferSize + PathBufferSize});
    MemoryFigures.push_back({"static records: SongPath, LyricFileName", 2 * LyricPathSize});
    double withPlugin = RunPeakChild("dll"), withoutPlugin = RunPeakChild("none");
    double gdi = 0, wholeGdi = 0;
    double kept = RunPeakChild("kept", &gdi), whole = RunPeakChild("whole", &wholeGdi);
    if (withPlugin <= 0 || withoutPlugin <= 0 || kept <= 0 || whole <= 0) {
        fprintf(stderr, "bench: a peak working-set child failed\n");
        return false;
    }
    MemoryFigures.push_back({"peak working set, host playing with the plug-in", withPlugin});
    MemoryFigures.push_back(
        {"peak working set, host playing a module that does nothing", withoutPlugin});
    MemoryFigures.push_back({"peak working set, difference", withPlugin - withoutPlugin});
    MemoryFigures.push_back({"peak working set, linked plug-in with its own frames", kept});
    MemoryFigures.push_back({"peak working set, linked plug-in with whole frames", whole});
    MemoryFigures.push_back(
        {"peak working set, own frames beyond whole frames (target <= 1 MB)", kept - whole});
    // A system that does not count GDI objects per process answers 0 for both: no figure then.
    if (gdi > 0 || wholeGdi > 0) {
        MemoryFigures.push_back(
            {"GDI objects, own frames beyond whole frames (target <= 4)", gdi - wholeGdi});
    }
    return true;
}
