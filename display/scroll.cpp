#include "display/scroll.h"

#include "lyrics/timeline.h"
#include "plugin/clamp.h"
#include "plugin/state.h"
#include "settings/settings.h"

ScrollStateRecord ScrollState;

namespace {

// Offsets are kept within +-2^30 so that the frame's base = size - offset - border allowance
// and the entry positions built on it cannot wrap. Sums and products are formed in 64 bits
// for the same reason; wherever the 32-bit formula does not overflow the result is the same.
const int OffsetLimit = 1 << 30;

int ClampOffset(long long value) {
    return ClampToInt(value, -OffsetLimit, OffsetLimit);
}

// A divisor that a tiny window, an early first entry or a crowd of blank lines brings below 1
// counts as 1: the offset then moves faster than planned but stays finite and drawable. Every
// divisor of at least 1 is used unchanged, so ordinary lyrics scroll exactly as computed.
long long AtLeastOne(long long divisor) {
    return divisor < 1 ? 1 : divisor;
}

long long Half(int value) {
    return value / 2;
}

// Entries an update may read: the table's slots, whatever Count a failed parse left behind.
int UsableCount() {
    int n = LyricTimeline.Count;
    return n > LyricEntrySlots ? LyricEntrySlots : n;
}

int Time(int i) {
    return LyricTimeline.Entries[i].StartTime;
}

struct Interval {
    int p; // timed entry before the position: the active one
    int j; // first timed entry at or after the position
};

// Requires t(0) < position <= t(n - 1) and n >= 2, so some j >= 1 qualifies. A timed entry whose
// time equals the position counts as not reached yet. Gap entries (time 0) never qualify as j
// since the position is above t(0) >= 0, and are passed over when looking back for p.
Interval FindInterval(int position, int n) {
    Interval found = {0, n - 1};
    for (int i = 1; i < n; ++i) {
        if (Time(i) != 0 && Time(i) >= position) {
            found.j = i;
            break;
        }
    }
    int p = found.j - 1;
    while (p > 0 && Time(p) == 0) {
        --p;
    }
    found.p = p;
    return found;
}

// Both modes before the first entry: from 0 at the song's start to about `half` the window at
// the first entry's time. A position before the start (a stopped host answers -1, a seek may
// overshoot) leaves the text where it starts rather than moving it backwards.
long long OffsetBeforeFirst(long long position, long long first, long long half) {
    return position < 0 ? 0 : position / AtLeastOne(first / AtLeastOne(half));
}

// The last entry stays active for 5000 ms after its own time, then none is.
int LineAfterLast(int position, int n) {
    return static_cast<long long>(position) - Time(n - 1) <= 5000 ? n : 0;
}

bool Report(int* lastOffset, int* lastLine) {
    bool changed = ScrollState.ScrollOffset != *lastOffset || ScrollState.CurrentLine != *lastLine;
    *lastOffset = ScrollState.ScrollOffset;
    *lastLine = ScrollState.CurrentLine;
    return changed;
}

} // namespace

bool UpdateVerticalScroll(int position, int songLength) {
    int n = UsableCount();
    if (n < 1) {
        return false; // no lyric: the frame shows the status text and needs no scroll state
    }
    long long lh = LineHeight;
    long long halfHeight = Half(Settings.Screen_h);
    long long first = Time(0);
    long long last = Time(n - 1);
    long long offset;
    int line;
    if (position <= first) {
        line = 0;
        offset = OffsetBeforeFirst(position, first, halfHeight);
    } else if (position > last) {
        line = LineAfterLast(position, n);
        long long start = (n - 1) * lh + halfHeight;
        long long elapsed = position - last;
        if (last < songLength) {
            long long pace = (songLength - last) / AtLeastOne(lh + halfHeight);
            offset = start + elapsed / AtLeastOne(pace);
        } else {
            offset = start + elapsed / 150;
        }
    } else {
        Interval span = FindInterval(position, n);
        line = span.p + 1;
        long long pace = (static_cast<long long>(Time(span.j)) - Time(span.p)) /
                         AtLeastOne((span.j - span.p) * lh);
        long long elapsed = static_cast<long long>(position) - Time(span.p);
        offset = span.p * lh + halfHeight + elapsed / AtLeastOne(pace);
    }
    ScrollState.ScrollOffset = ClampOffset(offset);
    ScrollState.CurrentLine = line;
    return Report(&ScrollState.LastVerticalOffset, &ScrollState.LastVerticalLine);
}

bool UpdateHorizontalScroll(int position) {
    int n = UsableCount();
    if (n < 1) {
        return false;
    }
    const LyricEntry* entries = LyricTimeline.Entries;
    long long halfWidth = Half(Settings.Screen_w);
    long long first = Time(0);
    long long last = Time(n - 1);
    long long offset;
    int line;
    if (position <= first) {
        line = 0;
        offset = OffsetBeforeFirst(position, first, halfWidth);
    } else if (position > last) {
        line = LineAfterLast(position, n);
        offset = entries[n - 1].XOffset + halfWidth + (position - last) / 50;
    } else {
        Interval span = FindInterval(position, n);
        line = span.p + 1;
        // The ribbon steps are at least LH + 1 wide once laid out; offsets left from an older
        // lyric (a load that skipped the layout) may not be, hence the guard.
        long long width = static_cast<long long>(entries[span.j].XOffset) - entries[span.p].XOffset;
        long long pace =
            (static_cast<long long>(Time(span.j)) - Time(span.p)) / AtLeastOne(width) + 1;
        long long elapsed = static_cast<long long>(position) - Time(span.p);
        offset = entries[span.p].XOffset + halfWidth + elapsed / AtLeastOne(pace);
    }
    ScrollState.ScrollOffset = ClampOffset(offset);
    ScrollState.CurrentLine = line;
    return Report(&ScrollState.LastHorizontalOffset, &ScrollState.LastHorizontalLine);
}

bool UpdateScroll(int position, int songLength) {
    return Settings.ScrollMode ? UpdateHorizontalScroll(position)
                               : UpdateVerticalScroll(position, songLength);
}
