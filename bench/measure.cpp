/*
 * Turns raw Windows counters into the numbers the benchmark reports. Jobs are timed in batches
 * against the performance counter, and the batch means are sorted into a median with low and high
 * points. CPU readings are running totals, so a caller takes one before and one after a stretch of
 * work and subtracts. The frame counters work the same way: CountedFrame adds to them on each
 * draw, and nothing here resets them.
 */
#include "bench/measure.h"

#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include "display/frame.h"
#include "settings/settings.h"

BenchOptions Options = {false, 20, "build\\bench\\results.json"};

int Rounds() {
    return Options.Quick ? 3 : 21;
}

// The floor of 1 keeps a small count from becoming zero, which MeasureTogether would divide by;
// 300 becomes 15 in a quick run, 40 becomes 2.
int Iterations(int normal) {
    return Options.Quick ? std::max(1, normal / 20) : normal;
}

double NowMicroseconds() {
    // The counter's frequency is fixed while the system runs, so it is asked for once and kept.
    static double perMicrosecond = 0;
    if (perMicrosecond == 0) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        perMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMicrosecond;
}

void Progress(const char* what) {
    static double start = NowMicroseconds();
    fprintf(stderr, "bench: %6.1f s  %s\n", (NowMicroseconds() - start) / 1e6, what);
}

Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty()) {
        return {0, 0, 0};
    }
    std::sort(samples.begin(), samples.end());
    size_t last = samples.size() - 1;
    // Picks real samples by rank, without interpolating: 21 samples give indexes 10, 2 and 18, and
    // the 3 of a quick run give the middle, the smallest and the largest. An even count takes the
    // lower of the two middle samples.
    return {samples[last / 2], samples[last / 10], samples[last - last / 10]};
}

Spread Exactly(double value) {
    return {value, value, value};
}

Spread Sum(std::initializer_list<Spread> parts) {
    Spread total = {0, 0, 0};
    for (const Spread& s : parts) {
        total.Median += s.Median;
        total.Low += s.Low;
        total.High += s.High;
    }
    return total;
}

std::vector<Spread> MeasureTogether(int rounds, int iterations,
                                    const std::vector<std::function<void()>>& jobs) {
    std::vector<std::vector<double>> samples(jobs.size());
    for (int round = 0; round < rounds; round++) {
        for (size_t j = 0; j < jobs.size(); j++) {
            double start = NowMicroseconds();
            for (int i = 0; i < iterations; i++) {
                jobs[j]();
            }
            // One sample is the mean of a whole batch, so the spread shows variation between
            // rounds, not between single calls. `iterations` must be above zero.
            samples[j].push_back((NowMicroseconds() - start) / iterations);
        }
    }
    std::vector<Spread> spreads;
    for (auto& s : samples) {
        spreads.push_back(SpreadOf(s));
    }
    return spreads;
}

namespace {

// FILETIME counts units of 100 ns, ten million to the second: 156250 units are 0.015625 s. The
// halves are joined through ULARGE_INTEGER because FILETIME need not be aligned for a 64-bit read.
double Seconds(const FILETIME& kernel, const FILETIME& user) {
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

} // namespace

double ThreadClockStep() {
    // The smallest rise of this thread's CPU time while it spins: the readings' resolution.
    double step = 0;
    for (int sample = 0; sample < 3; sample++) {
        double before = ThreadCpuSeconds(GetCurrentThreadId());
        double after = before;
        double start = NowMicroseconds();
        // The time limit ends the spin if the clock never moves.
        while (after == before && NowMicroseconds() - start < 1000000) {
            after = ThreadCpuSeconds(GetCurrentThreadId());
        }
        // The first rise may end a step already begun; a second one is whole.
        before = after;
        // Still measured from `start`, so both waits together end within about two seconds per
        // sample.
        while (after == before && NowMicroseconds() - start < 2000000) {
            after = ThreadCpuSeconds(GetCurrentThreadId());
        }
        // A step of 0 means no rise has been seen yet; after that only a smaller one replaces it.
        if (after > before && (step == 0 || after - before < step)) {
            step = after - before;
        }
    }
    return step;
}

double ThreadCpuSeconds(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) {
        return 0;
    }
    FILETIME created, exited, kernel, user;
    double seconds = 0;
    if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        seconds = Seconds(kernel, user);
    }
    CloseHandle(thread);
    return seconds;
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return Seconds(kernel, user);
}

SIZE_T PeakWorkingSet() {
    // Zeroed first, so a failed query returns 0, which MeasureMemory treats as a failed child.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

double WritableImageBytes(HMODULE image) {
    // A module handle is the address its image is mapped at, so the headers can be read straight
    // from memory.
    const BYTE* base = reinterpret_cast<const BYTE*>(image);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    double bytes = 0;
    for (int i = 0; i < headers->FileHeader.NumberOfSections; i++) {
        if (section[i].Characteristics & IMAGE_SCN_MEM_WRITE) {
            // VirtualSize is the size in memory, so it includes zero-filled data that takes no
            // room in the file.
            bytes += section[i].Misc.VirtualSize;
        }
    }
    return bytes;
}

long FramesDrawn = 0;
double FrameMicroseconds = 0;
bool WholeFramesOnly = false;

void CountedFrame(HDC target) {
    FramesDrawn++;
    double start = NowMicroseconds();
    if (WholeFramesOnly) {
        DrawWholeFrame(target, Settings.ScrollMode != 0);
    } else {
        DrawScrollModeFrame(target);
    }
    FrameMicroseconds += NowMicroseconds() - start;
}
