// Finding the current song's lyric: its Lyrics3 tag, the files beside it, the lyrics folder.
#pragma once
#include <windows.h>

const int LyricPathSize = 260;
extern char SongPath[LyricPathSize];
extern char LyricFileName[LyricPathSize];

// Largest files the readers take. Anything larger is refused as unreadable before a byte is
// allocated or read: no lyric of 320 lines comes near 1 MiB, and 64 MiB of playlist holds
// hundreds of thousands of entries.
const DWORD MaxLyricFileSize = 1024 * 1024;
const DWORD MaxPlaylistFileSize = 64 * 1024 * 1024;

// ReadPlaylistEntry's results besides 1, 0, -1 (cannot be opened), -2 (no memory) and -3 (read
// failure or too large). A name that does not fit its 260-byte buffer is refused, never cut: a
// cut name could open a different file.
const int PlaylistNameTooLong = -4; // HostDirectory and "winamp.m3u" do not fit
const int SongNameTooLong = -5;     // the host's or the playlist's name for the entry

// 1 with a lyric loaded and StatusText empty, -1 with StatusText saying why not.
int LocateLyrics(HWND hostWindow);
// The playlist entry's file name into songPath (260 bytes): 1, 0 or a negative failure.
int ReadPlaylistEntry(HWND hostWindow, int index, char* songPath);
// Reads the whole file into a new text block and parses it: a LoadResult.
int LoadLyricFile(const char* fileName);
