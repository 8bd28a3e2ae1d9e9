// Finding the current song's lyric: its Lyrics3 tag, the files beside it, the lyrics folder.
#pragma once
#include "lyrics/timeline.h"
#include <windows.h>

const int LyricPathSize = 260;
extern char SongPath[LyricPathSize];
extern char LyricFileName[LyricPathSize];

// The settings a lookup reads (WithinMP3, SameDir, CustomPathEnabled, LyricDir, MP3LastPath):
// Settings themselves, unless the caller points this at a copy for the lookup's length, as the
// plug-in's run does so that the preferences dialog may change Settings meanwhile.
struct SettingsRecord;
extern const SettingsRecord* LookupSettings;

// Largest files the readers take. Anything larger is refused as unreadable before a byte is
// allocated or read: no lyric of 320 lines comes near 1 MiB, and 64 MiB of playlist holds
// hundreds of thousands of entries.
const DWORD MaxLyricFileSize = 1024 * 1024;
const DWORD MaxPlaylistFileSize = 64 * 1024 * 1024;

// What ReadPlaylistEntry found. The numbers are fixed, and its three read failures have the
// numbers of the lyric file's (LoadResult). A name that does not fit its 260-byte buffer is
// refused, never cut: a cut name could open a different file.
enum PlaylistResult : int {
    EntryFound = 1,           // songPath holds the name; it may be empty (an empty line)
    NoSuchEntry = 0,          // the playlist file holds no entry of that index
    PlaylistNotFound = -1,    // the playlist file cannot be opened
    PlaylistNoMemory = -2,    // no memory for its contents
    PlaylistUnreadable = -3,  // fewer bytes read than its size, or too large
    PlaylistNameTooLong = -4, // HostDirectory and "winamp.m3u" do not fit
    SongNameTooLong = -5,     // the host's or the playlist's name for the entry
};

// 1 with a lyric loaded and StatusText empty, -1 with StatusText saying why not.
int LocateLyrics(HWND hostWindow);
// The same lookup for a song path already known: LocateLyrics runs it on the host's entry, the
// companion program on a path its user names. A path of 260 bytes or more is refused.
int LocateSongLyrics(const char* songPath);

// The places a lookup tries, in its order. LyricPlaceTried, when set, hears of every attempt:
// the name tried (the song itself for its tag) and the reader's LoadResult, or 0 with an empty
// name when the names would not fit and nothing was opened. The plug-in leaves it null; the
// companion program lists the attempts.
enum LyricPlace : int { PlaceTag = 1, PlaceBesideSong = 2, PlaceLyricDir = 3 };
extern void (*LyricPlaceTried)(int place, const char* name, int result);
// The playlist entry's file name into songPath (260 bytes).
PlaylistResult ReadPlaylistEntry(HWND hostWindow, int index, char* songPath);
// Reads the whole file into a new text block and parses it.
LoadResult LoadLyricFile(const char* fileName);

// The status texts, by result: formats for wsprintfA, empty for a result that is no failure.
// A lyric file's `%s` is its name; the playlist's `%s` is the extension of the playlist file
// looked for ("m3u" or "pl"); texts without `%s` take the argument and ignore it.
const char* LyricFileStatus(LoadResult result);
const char* PlaylistStatus(PlaylistResult result);
