// Finding the current song's lyric: its Lyrics3 tag, the files beside it, the lyrics folder.
#pragma once
#include <windows.h>

const int LyricPathSize = 260;
extern char SongPath[LyricPathSize];
extern char LyricFileName[LyricPathSize];

// 1 with a lyric loaded and StatusText empty, -1 with StatusText saying why not.
int LocateLyrics(HWND hostWindow);
// The playlist entry's file name into songPath (260 bytes): 1, 0 or a negative failure.
int ReadPlaylistEntry(HWND hostWindow, int index, char* songPath);
// Reads the whole file into a new text block and parses it: a LoadResult.
int LoadLyricFile(const char* fileName);
