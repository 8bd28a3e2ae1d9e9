// The time-tag parser: lyric text with [mm:ss] tags into the sorted timeline.
#pragma once
#include "lyrics/timeline.h"

// Parses the first `length` bytes of LyricTimeline.Text. The byte at `length` must be zero and
// the six bytes from `length` must lie inside the block.
LoadResult ParseTimeTags(int length);

bool IsVisibleByte(unsigned char b);
bool IsDigit(unsigned char b);
int DecimalValue(const char* text, int n);
bool IsBlankBefore(int position);
void SortEntriesByTime(int first, int last);
void SwapEntries(int a, int b);
