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
// The same lookup for a song path already known: LocateLyrics runs it on the host's entry, the
// companion program on a path its user names. A path of 260 bytes or more is refused.
int LocateSongLyrics(const char* songPath);

// The places a lookup tries, in its order. LyricPlaceTried, when set, hears of every attempt:
// the name tried (the song itself for its tag; empty when the name would not fit) and the
// reader's result. The plug-in leaves it null; the companion program lists the attempts.
enum LyricPlace : int { PlaceTag = 1, PlaceBesideSong = 2, PlaceLyricDir = 3 };
extern void (*LyricPlaceTried)(int place, const char* name, int result);
// StatusText for a lyric file that could not be loaded: `r` is its result, LyricFileName its name.
void WriteLyricFileMessage(int r);
// The playlist entry's file name into songPath (260 bytes): 1, 0 or a negative failure.
int ReadPlaylistEntry(HWND hostWindow, int index, char* songPath);
// Reads the whole file into a new text block and parses it: a LoadResult.
int LoadLyricFile(const char* fileName);
