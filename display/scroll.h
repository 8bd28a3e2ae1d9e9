// From playback position to scroll offset and active line, for both scroll modes.
#pragma once

struct ScrollStateRecord {
    int ScrollOffset; // pixels, written by whichever update ran last
    int CurrentLine;  // one past the active entry's index; 0 = none active
    int LastVerticalOffset;
    int LastVerticalLine;
    int LastHorizontalOffset;
    int LastHorizontalLine;
};

extern ScrollStateRecord ScrollState;

// True when the frame would differ from the one the last update of the same mode described.
bool UpdateVerticalScroll(int position, int songLength);
bool UpdateHorizontalScroll(int position);
// The update of the current ScrollMode, as the render tick and WM_PAINT run it.
bool UpdateScroll(int position, int songLength);

// Lays the horizontal ribbon out with LyricFont: XOffset of entries 0 to Count (the slot past
// the last entry holds the ribbon's end). Returns the widest text width. Win32 build only.
int MeasureRibbon();
