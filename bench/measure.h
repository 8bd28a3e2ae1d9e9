// How the benchmark measures: a microsecond clock, jobs timed in turns, the spread of their
// samples, CPU and memory readings, and the count of frames the plug-in draws. Nothing here
// knows what a figure is; figures.cpp puts these readings together.
#pragma once
#include <windows.h>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct BenchOptions {
    bool Quick;      // few samples: proves the benchmark runs
    int PlaySeconds; // length of each real-time play
    std::string Out; // the JSON file, a Windows path; the Markdown table goes beside it
};
extern BenchOptions Options;

// Rounds and calls per round of the timed jobs; the quick pass takes a twentieth.
int Rounds();
int Iterations(int normal);

double NowMicroseconds();
// One line on stderr with the time since the first call.
void Progress(const char* what);

struct Spread {
    double Median;
    double Low;  // 10th percentile
    double High; // 90th percentile
};

Spread SpreadOf(std::vector<double> samples);
Spread Exactly(double value);
// Each point the sum of the same points of the parts: the floor of a job made of pieces.
Spread Sum(std::initializer_list<Spread> parts);

// Runs every job `iterations` times in turn, `rounds` rounds, and gives each job's time per
// call in microseconds. Taking turns within each round keeps a change in the machine's load
// from favouring one job over another.
std::vector<Spread> MeasureTogether(int rounds, int iterations,
                                    const std::vector<std::function<void()>>& jobs);

double ThreadCpuSeconds(DWORD threadId);
// The step in which thread CPU times are counted, in seconds (0 when they never moved).
double ThreadClockStep();
double ProcessCpuSeconds();
SIZE_T PeakWorkingSet();
// The bytes of a loaded image's writable sections: its static records and its runtime's.
double WritableImageBytes(HMODULE image);

// Frames drawn by the plug-in linked into the bench (render ticks and paints alike), and the
// time spent in them. CountedFrame goes into the plug-in's DrawFrame pointer, counts and times
// the frame, and calls the plug-in's own frame of the current scroll mode: the one drawn from
// what is kept, or with WholeFramesOnly today's whole frame, for the figures that compare them.
extern long FramesDrawn;
extern double FrameMicroseconds;
extern bool WholeFramesOnly;
void CountedFrame(HDC target);
