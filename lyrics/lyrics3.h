// Lyrics3 v2 tags at the end of an MP3 file.
#pragma once
#include "lyrics/timeline.h"
#include <windows.h>

// True when the open file ends in a 128-byte ID3v1 tag. Moves the file position.
bool HasId3v1Tag(HANDLE file);
// Loads the lyric field of the song's tag into the timeline: a LoadResult.
LoadResult ReadLyrics3Tag(const char* songPath);
