// The loaded lyric: one text block and the table of timed lines that point into it.
#pragma once
#include <windows.h>

// Result codes of the lyric readers; the locator turns them into status messages. The numbers
// are fixed: stored results and other programs compare them as numbers.
enum LoadResult : int {
    Loaded = 1,
    NotFound = -1,
    NoMemory = -2,
    Unreadable = -3,
    NoTimeTags = -4,
};

// Largest Count the display accepts; the table keeps spare slots behind it (see Entries).
const int MaxLyricEntries = 320;
// The parser stores the entry that passes MaxLyricEntries before it stops, gap entries may
// follow it, and the ribbon layout writes XOffset of the slot after the last entry in use.
const int LyricEntrySlots = 324;
// Most entries a parse ever leaves in use: MeasureRibbon writes XOffset of slot Count, so the
// last slot is never given to an entry, whatever the lyric holds.
const int LyricEntryLimit = LyricEntrySlots - 1;

struct LyricEntry {
    int StartTime;  // ms from the song's start; 0 marks a gap entry
    int TextOffset; // index of the line's first byte in LyricTimeline.Text
    int TextLength; // bytes of the line; never holds CR or a zero byte
    int XOffset;    // left edge on the horizontal ribbon, written by MeasureRibbon only
};

struct LyricTimelineRecord {
    char* Text; // owned; GlobalAlloc(GMEM_ZEROINIT) by the reader that loaded it, GlobalFree'd
    LyricEntry Entries[LyricEntrySlots];
    int Count;
};

extern LyricTimelineRecord LyricTimeline;

// Shown instead of the lyric while not empty; written only by the locator.
const int StatusTextSize = 512;
extern char StatusText[StatusTextSize];

// Releases the text block, if one is held, and empties the table, whose entries pointed into
// it; the pointer is empty afterwards.
void ReleaseLyricText();
// Puts a new zero-filled block of `bytes` bytes in place of the old one, with an empty table:
// no entry ever outlives the block it points into. Null, with no block held, when the block
// cannot be allocated.
char* ReplaceLyricText(DWORD bytes);
