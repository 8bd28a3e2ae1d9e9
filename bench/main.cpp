// What the plug-in costs the player that hosts it, each figure divided by the floor of the same
// job measured in the same run, on the same window and font, so the ratios hold on a busy
// machine. Prints the tables and writes them as JSON and Markdown (default
// build\bench\results.json and .md).
//
//   sorivel_bench.exe [--quick] [--out file.json] [--play-seconds n]
//
// The idle tick, the lookups, the playing CPU and the peak working set use the real DLL loaded
// into the stand-in host. The frame, long-lyric, wasted-frame and song-change figures call the
// plug-in's own operations, so they run the plug-in code linked into this program (the same
// sources the DLL is built from) in a host of their own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "bench/figures.h"
#include "bench/report.h"
#include "display/frame.h"
#include "host/host.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"

namespace {

void ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--quick") {
            Options.Quick = true;
        } else if (argument == "--out" && i + 1 < argc) {
            Options.Out = argv[++i];
            // A path given with forward slashes (as CTest passes it) is made a Windows path,
            // so the folders of the results file can be made.
            std::replace(Options.Out.begin(), Options.Out.end(), '/', '\\');
        } else if (argument == "--play-seconds" && i + 1 < argc) {
            Options.PlaySeconds = std::max(1, atoi(argv[++i]));
        }
    }
    if (Options.Quick) {
        Options.PlaySeconds = 1;
    }
}

bool Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "bench: %s\n", what);
    }
    return ok;
}

// The real DLL in a host folder of its own: the idle tick, the lookups of a scrolling title,
// the size of its writable image.
bool RealPluginPhase(const std::string& folder, const SongFiles& songs) {
    if (!Check(StartHost(Hosted::RealPlugin, folder, songs), "the real plug-in did not start")) {
        return false;
    }
    HostSetPosition(20000);
    HostTick(3);
    HostSyncVis();
    Progress("idle tick");
    MeasureIdleTick();
    Progress("lookups of a scrolling title");
    MeasureLookups(Options.Quick ? 5 : 60);
    MemoryFigures.push_back({"writable image of vis_sorivel.dll (records and runtime)",
                             WritableImageBytes(Module()->ModuleInstance)});
    StopHost();
    return true;
}

// The plug-in linked into this program: frames, long lyric, wasted frames, song change; then
// the transparent frame in a host of its own.
bool LinkedPluginPhase(const std::string& folder, const SongFiles& songs) {
    for (int transparent = 0; transparent < 2; transparent++) {
        if (!Check(StartHost(Hosted::LinkedPlugin, folder, songs, transparent != 0),
                   "the linked plug-in did not start")) {
            return false;
        }
        HostSetPosition(20000);
        HostTick(3);
        HostSyncVis();
        if (transparent) {
            // The first capture is taken at initialise; a frame without it would be opaque.
            if (!Check(DisplayState.BackgroundSnapshot != nullptr, "no background snapshot")) {
                return false;
            }
            Progress("transparent frame");
            MeasureTransparentFrame();
        } else {
            Progress("frames");
            MeasureFrames(songs);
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
        StopHost();
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--peak") {
        return PeakChild(argv[2], argv[3], atoi(argv[4]));
    }
    ParseArguments(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    DrawFrame = CountedFrame;

    std::string folder = NewWorkFolder("dll");
    SongFiles songs = MakeSongs(folder + "songs\\");
    if (!RealPluginPhase(folder, songs)) {
        return 2;
    }
    Progress("CPU while playing");
    if (!MeasurePlayingCpu(folder, songs)) {
        return 2;
    }
    if (!LinkedPluginPhase(folder, songs)) {
        return 2;
    }
    Progress("memory");
    if (!MeasureMemory()) {
        return 2;
    }
    RemoveWorkFolders();
    Progress("done");
    OrderTables();
    PrintTables();
    WriteResults();
    return AllMeasured() ? 0 : 3;
}
