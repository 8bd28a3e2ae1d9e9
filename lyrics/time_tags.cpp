// The time-tag parser: one pass over the lyric text, entries pointing into the text in place.
#include "lyrics/time_tags.h"

namespace {
const unsigned char ByteCR = 13;
const unsigned char ByteLF = 10;

// Tag times of the current line wait here for the line's text, followed by a 0.
const int PendingSlots = 64;
// One slot always holds the closing 0, so this many tags can wait ahead of one line.
const int MaxPendingTags = PendingSlots - 1;

struct ParseState {
    int Pending; // entries at the end of the table still waiting for their line's text
    int PendingTimes[PendingSlots];
    bool GapBlocked;
};

unsigned char ByteAt(int position) {
    return static_cast<unsigned char>(LyricTimeline.Text[position]);
}

// Gap entries stop one slot short of LyricEntryLimit: that slot is kept for the tag that takes
// Count past MaxLyricEntries, so a scan cut short always ends with that tag's entry in the table
// and the timeline says it is incomplete, however many gap entries came before.
const int GapEntryLimit = LyricEntryLimit - 1;

// Appends an entry with the given time and no text unless the table already holds `limit`.
void AppendEntry(int startTime, int limit) {
    if (LyricTimeline.Count >= limit) {
        return;
    }
    LyricEntry& entry = LyricTimeline.Entries[LyricTimeline.Count];
    entry.StartTime = startTime;
    entry.TextOffset = 0;
    entry.TextLength = 0;
    ++LyricTimeline.Count;
}

// One gap entry, a millisecond behind its tag's time, for each time of the last timed line.
// Those that find the table full are dropped: such a timeline is past the limit and never drawn.
void AppendGapEntries(const ParseState& state) {
    for (int k = 0; k < PendingSlots && state.PendingTimes[k] != 0; ++k) {
        AppendEntry(state.PendingTimes[k] + 1, GapEntryLimit);
    }
}

bool IsTimeTagAt(int position) {
    return ByteAt(position + 6) == ']' && IsDigit(ByteAt(position + 1)) &&
           IsDigit(ByteAt(position + 2)) && IsDigit(ByteAt(position + 4)) &&
           IsDigit(ByteAt(position + 5));
}

// Handles the tag at `position`; false when the table limit stops the scan.
bool TakeTimeTag(ParseState& state, int position) {
    const char* text = LyricTimeline.Text;
    int t =
        (DecimalValue(text + position + 1, 2) * 60 + DecimalValue(text + position + 4, 2)) * 1000;
    if (t == 0) {
        return true;
    }
    // Tags beyond what the pending list holds are read over like a '[00:00]' tag: the line
    // keeps the entries of its first 63 tags.
    if (state.Pending >= MaxPendingTags) {
        return true;
    }
    state.PendingTimes[state.Pending] = t;
    // A tag arrives with Count at most MaxLyricEntries, or at most GapEntryLimit behind gap
    // entries, so its slot below LyricEntryLimit is always free.
    AppendEntry(t, LyricEntryLimit);
    if (LyricTimeline.Count > MaxLyricEntries) {
        return false;
    }
    ++state.Pending;
    state.GapBlocked = true;
    return true;
}

void TakeLineEnd(ParseState& state, int position) {
    if (LyricTimeline.Count > 0 && state.Pending == 0 && !state.GapBlocked &&
        IsBlankBefore(position)) {
        AppendGapEntries(state);
        state.GapBlocked = true;
    } else {
        state.PendingTimes[state.Pending] = 0;
        state.Pending = 0;
    }
}

// Attaches the text that begins at `position` to the waiting entries; returns the position
// behind the CR or zero byte that ends it.
int TakeLineText(ParseState& state, int position, int length) {
    int end = position;
    while (end < length && ByteAt(end) != ByteCR && ByteAt(end) != 0) {
        ++end;
    }
    int textLength = end - position;
    for (int i = LyricTimeline.Count - state.Pending; i < LyricTimeline.Count; ++i) {
        LyricTimeline.Entries[i].TextOffset = position;
        LyricTimeline.Entries[i].TextLength = textLength;
    }
    state.PendingTimes[state.Pending] = 0;
    state.Pending = 0;
    if (textLength > 0) {
        state.GapBlocked = false;
    }
    return end + 1;
}
} // namespace

bool IsVisibleByte(unsigned char b) {
    return b != 0 && b != ByteLF && b != ByteCR && b != ' ';
}

bool IsDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}

int DecimalValue(const char* text, int n) {
    // Unsigned, so that bytes that are not digits give a wrong value but never an overflow.
    unsigned value = 0;
    for (int i = 0; i < n; ++i) {
        value = value * 10u + (static_cast<unsigned char>(text[i]) - 48u);
    }
    return static_cast<int>(value);
}

bool IsBlankBefore(int position) {
    for (int i = position - 1; i >= 0; --i) {
        unsigned char b = ByteAt(i);
        if (b == ByteCR) {
            return true;
        }
        if (IsVisibleByte(b)) {
            return false;
        }
    }
    return true;
}

void SwapEntries(int a, int b) {
    LyricEntry held = LyricTimeline.Entries[a];
    LyricTimeline.Entries[a] = LyricTimeline.Entries[b];
    LyricTimeline.Entries[b] = held;
}

// The order this gives to equal times is the order of the display: keep the procedure as it is.
void SortEntriesByTime(int first, int last) {
    LyricEntry* entries = LyricTimeline.Entries;
    while (last > first) {
        if (last - first == 1) {
            if (entries[last].StartTime < entries[first].StartTime) {
                SwapEntries(first, last);
            }
            return;
        }
        int pivot = entries[last].StartTime;
        int i = first;
        int j = last;
        for (;;) {
            while (i < last && entries[i].StartTime <= pivot) {
                ++i;
            }
            if (i < last) {
                while (j > i && entries[j].StartTime >= pivot) {
                    --j;
                }
            }
            if (j <= i) {
                break;
            }
            SwapEntries(i, j);
        }
        SwapEntries(i, last);
        // Recursion on the smaller part keeps the depth logarithmic.
        if (i - first < last - i) {
            SortEntriesByTime(first, i - 1);
            first = i + 1;
        } else {
            SortEntriesByTime(i + 1, last);
            last = i - 1;
        }
    }
}

LoadResult ParseTimeTags(int length) {
    if (!LyricTimeline.Text) {
        return Unreadable;
    }
    LyricTimeline.Count = 0;
    ParseState state = {};

    int position = 0;
    while (position <= length) {
        unsigned char b = ByteAt(position);
        if (b == '[') {
            if (!IsTimeTagAt(position)) {
                ++position;
                continue;
            }
            if (!TakeTimeTag(state, position)) {
                break;
            }
            position += 7;
        } else if (b == ByteCR) {
            TakeLineEnd(state, position);
            ++position;
        } else if (b == ByteLF || b == ' ' || b == '*' || b == '#') {
            ++position;
        } else if (state.Pending == 0) {
            ++position;
        } else {
            position = TakeLineText(state, position, length);
        }
    }

    if (LyricTimeline.Count <= 1) {
        return NoTimeTags;
    }
    // The end of the text counts as a blank line behind the last timed line.
    if (!state.GapBlocked && state.PendingTimes[0] != 0) {
        AppendGapEntries(state);
    }
    SortEntriesByTime(0, LyricTimeline.Count - 1);
    // Gap entries sorted in behind the entries of their line's time; now they become gaps.
    for (int i = 0; i < LyricTimeline.Count; ++i) {
        if (LyricTimeline.Entries[i].StartTime % 2 != 0) {
            LyricTimeline.Entries[i].StartTime = 0;
        }
    }
    while (LyricTimeline.Count > 0 &&
           LyricTimeline.Entries[LyricTimeline.Count - 1].StartTime == 0) {
        --LyricTimeline.Count;
    }
    return Loaded;
}
