// The figures: each is a measured job beside the floor it is divided by, both taken in the same
// run on the same window and font. The main table holds the figures with targets; "where the
// time goes" holds the pieces that explain them, timed in the same rounds.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "bench/measure.h"
#include "bench/stage.h"

struct Figure {
    std::string Name;
    std::string Unit; // "us", "%", "frames" or "lookups"
    Spread Measured;
    Spread Floor;
    bool HasFloor;
    double Ratio;       // Measured.Median / Floor.Median; for CPU the difference in points
    std::string Target; // e.g. "<= 1.15"; empty for the rows that only explain another
    std::string Note;
};

extern std::vector<Figure> Figures;                               // the main table
extern std::vector<Figure> Parts;                                 // where the time goes
extern std::vector<std::pair<std::string, double>> MemoryFigures; // name, bytes

Figure RatioFigure(const std::string& name, const Spread& measured, const Spread& floor,
                   const std::string& target, const std::string& note);
// A count against the count it should be, both exact.
Figure CountFigure(const std::string& name, const std::string& unit, double measured, double floor,
                   const std::string& target, const std::string& note);
// Percent of a core against percent of a core; the ratio column holds the difference.
Figure CpuFigure(const std::string& name, const std::vector<double>& with,
                 const std::vector<double>& without, const std::string& target,
                 const std::string& note);
// `name` prefixed by the figure it explains, e.g. "frame, vertical: its text calls".
void AddPart(const std::string& figure, const std::string& name, const Spread& measured,
             const Spread& floor, const std::string& note);

// Frame figures (frame_figures.cpp), on the plug-in linked into the bench, run from the main
// thread while that plug-in's vis thread is running.
// Vertical and horizontal, and the first frames after a font, colour and song change.
void MeasureFrames(const SongFiles& songs);
void MeasureTransparentFrame(); // needs the Transparent settings and the first capture
void MeasureLongLyric(const SongFiles& songs);
void MeasureWastedFrames(int scrollMode, int songSeconds);

// Figures of playing (play_figures.cpp).
void MeasureIdleTick();                         // the real DLL, running, at a quiet position
void MeasureSongChange(const SongFiles& songs); // the linked plug-in, the long lyric current
void MeasureLookups(int seconds);               // the real DLL, running, its first song current
// Real-time play in fresh hosts: the real DLL, the linked plug-in and the two comparison
// modules taking turns. False when a host did not start.
bool MeasurePlayingCpu(const std::string& folder, const SongFiles& songs);
// The named static records, and the peak working set of child processes playing with and
// without the plug-in. False when a child failed.
bool MeasureMemory();
// The child's side of MeasureMemory: `which` is "dll" or "none".
int PeakChild(const std::string& which, const std::string& outPath, int playMs);
