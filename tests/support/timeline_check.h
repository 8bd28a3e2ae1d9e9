// The promises a loaded timeline keeps to the display, checked after a Loaded parse by the
// lyric tests and the fuzz targets alike.
#pragma once
#include "lyrics/timeline.h"

// Returns null when the timeline keeps every promise, else what it breaks. `length` is the
// length of the text that was parsed: every entry's text lies inside it.
inline const char* TimelineFault(int length) {
    const LyricTimelineRecord& t = LyricTimeline;
    if (!t.Text) {
        return "no text block";
    }
    // Past MaxLyricEntries only when the lyric had too many lines; never into the last slot.
    if (t.Count < 1 || t.Count > LyricEntryLimit) {
        return "Count outside 1 to LyricEntryLimit";
    }
    if (t.Entries[0].StartTime == 0 || t.Entries[t.Count - 1].StartTime == 0) {
        return "the table begins or ends with a gap entry";
    }
    int lastTime = 0;
    for (int i = 0; i < t.Count; ++i) {
        const LyricEntry& e = t.Entries[i];
        if (e.StartTime == 0) {
            if (e.TextOffset != 0 || e.TextLength != 0) {
                return "a gap entry with text";
            }
            continue;
        }
        if (e.StartTime < lastTime) {
            return "timed entries out of order";
        }
        if (e.StartTime < 0 || e.StartTime % 1000 != 0) {
            return "a time that is not a whole number of seconds";
        }
        lastTime = e.StartTime;
        if (e.TextOffset < 0 || e.TextLength < 0 || e.TextOffset > length ||
            e.TextLength > length - e.TextOffset) {
            return "an entry's text outside the parsed text";
        }
        for (int k = 0; k < e.TextLength; ++k) {
            char c = t.Text[e.TextOffset + k];
            if (c == '\r' || c == '\0') {
                return "an entry's text holds CR or a zero byte";
            }
        }
    }
    return nullptr;
}
