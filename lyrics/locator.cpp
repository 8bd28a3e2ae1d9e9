#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrics/time_tags.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "settings/settings.h"

char SongPath[LyricPathSize];
char LyricFileName[LyricPathSize];
void (*LyricPlaceTried)(int place, const char* name, int result) = nullptr;
const SettingsRecord* LookupSettings = &Settings;

namespace {
// Host versions that change how the playlist entry is found.
const int FirstVersionWithEntryQuery = 2004;
const int FirstVersionWithM3u = 5812;

// Shown when a lyric file's name did not fit LyricFileName, so nothing was opened.
const char LyricNameTooLongStatus[] = "Error! Lyric file name too long...";

// Copies `from` into `out` (`size` bytes) in one pass, reading each byte once: the text may be
// rewritten by another thread meanwhile (a setting, the host's buffer), and what was measured
// must be what is copied. Returns the length, or -1 with `out` empty when `from` holds no zero
// within size - 1 characters.
int CopyBounded(char* out, int size, const char* from) {
    const volatile char* source = from; // one load per byte, never a second look
    for (int n = 0; n < size; ++n) {
        char c = source[n];
        out[n] = c;
        if (c == '\0') {
            return n;
        }
    }
    out[0] = '\0';
    return -1;
}

// Length of a text that should be terminated inside `size` bytes; `size` when it is not. Only
// for texts this thread alone writes: a shared text is copied with CopyBounded instead.
int BoundedLength(const char* text, int size) {
    int n = 0;
    while (n < size && text[n] != '\0') {
        ++n;
    }
    return n;
}

// `first` followed by `second` into `out` (LyricPathSize bytes). False, with `out` untouched,
// when the joined name would not fit; `out` may be `first` itself.
bool JoinName(char* out, const char* first, const char* second) {
    char joined[LyricPathSize];
    int a = CopyBounded(joined, LyricPathSize, first);
    if (a < 0) {
        return false;
    }
    char tail[LyricPathSize];
    int b = CopyBounded(tail, LyricPathSize, second);
    if (b < 0 || a + b > LyricPathSize - 1) {
        return false;
    }
    for (int i = 0; i <= b; ++i) {
        joined[a + i] = tail[i];
    }
    for (int i = 0; i <= a + b; ++i) {
        out[i] = joined[i];
    }
    return true;
}

void TellPlaceTried(int place, const char* name, int result) {
    if (LyricPlaceTried) {
        LyricPlaceTried(place, name, result);
    }
}

// `stem` (a song name cut behind its dot) with "txt", then with "lrc" when the txt file does
// not exist. Leaves the last name tried in LyricFileName and returns the last result; false,
// with LyricFileName empty and nothing opened, when the names do not fit (both extensions are
// three letters, so neither would).
bool TryLyricFiles(const char* stem, LoadResult& result, int place) {
    if (!JoinName(LyricFileName, stem, "txt")) {
        LyricFileName[0] = '\0';
        TellPlaceTried(place, LyricFileName, 0);
        return false;
    }
    result = LoadLyricFile(LyricFileName);
    TellPlaceTried(place, LyricFileName, result);
    if (result == NotFound) {
        JoinName(LyricFileName, stem, "lrc");
        result = LoadLyricFile(LyricFileName);
        TellPlaceTried(place, LyricFileName, result);
    }
    return true;
}

// The part of `path` (cut behind its dot) that is repeated below LyricDir: the text behind the
// (lastFolders + 1)-th counted backslash from the end, or behind the first counted one when
// there are fewer. Backslashes at the first two characters are not counted (the start of a
// network path).
const char* RelativePart(const char* path, int lastFolders) {
    // A negative count, which a hand-edited plugin.ini may hold, keeps no folder: the same as 0.
    if (lastFolders < 0) {
        lastFolders = 0;
    }
    int length = BoundedLength(path, LyricPathSize);
    int counted = 0;
    for (int i = 2; i < length; ++i) {
        if (path[i] == '\\') {
            ++counted;
        }
    }
    if (counted == 0) {
        // No counted backslash (a bare name, 'C:Song.', '\\Song.'): the file name alone, behind
        // the last backslash or drive colon, so the lyric is looked for directly in LyricDir.
        int start = 0;
        for (int i = 0; i < length; ++i) {
            if (path[i] == '\\' || path[i] == ':') {
                start = i + 1;
            }
        }
        return path + start;
    }
    // Zero-based number, among the counted backslashes, of the one the relative part follows.
    int wanted = lastFolders >= counted ? 0 : counted - 1 - lastFolders;
    for (int i = 2; i < length; ++i) {
        if (path[i] == '\\') {
            if (wanted == 0) {
                return path + i + 1;
            }
            --wanted;
        }
    }
    return path + length; // not reached: `wanted` is below `counted`
}

// The lyrics folder's name for the song into SongPath: LyricDir, a backslash unless LyricDir
// ends in one, and the relative part. False, with SongPath unchanged, when the name with its
// three-letter extension would not fit.
bool PlaceInLyricDir() {
    char dir[sizeof Settings.LyricDir];
    int dirLength = CopyBounded(dir, static_cast<int>(sizeof dir), LookupSettings->LyricDir);
    if (dirLength < 0) {
        return false;
    }
    const char* relative = RelativePart(SongPath, LookupSettings->MP3LastPath);
    int relativeLength = BoundedLength(relative, LyricPathSize);
    // An empty LyricDir gets no backslash: the relative part alone, as a relative name.
    bool separator = dirLength > 0 && dir[dirLength - 1] != '\\';
    if (dirLength + (separator ? 1 : 0) + relativeLength + 3 > LyricPathSize - 1) {
        return false;
    }
    lstrcpyA(LyricFileName, dir);
    if (separator) {
        lstrcatA(LyricFileName, "\\");
    }
    lstrcatA(LyricFileName, relative);
    lstrcpyA(SongPath, LyricFileName);
    return true;
}

// Index of the last "." of the text, or -1.
int LastDot(const char* text) {
    int last = -1;
    int length = BoundedLength(text, LyricPathSize);
    for (int i = 0; i < length; ++i) {
        if (text[i] == '.') {
            last = i;
        }
    }
    return last;
}

// How a whole-file read ended. Its failures have the numbers that both readers pass on.
enum FileReadResult : int {
    FileRead = Loaded,
    FileNotOpened = NotFound,
    FileNoMemory = NoMemory,
    FileUnreadable = Unreadable, // fewer bytes read than its size, or a size unknown or too large
};
static_assert(int{FileNotOpened} == int{PlaylistNotFound} &&
                  int{FileNoMemory} == int{PlaylistNoMemory} &&
                  int{FileUnreadable} == int{PlaylistUnreadable},
              "a playlist file's read failures are its PlaylistResult");

// Gives a zero-filled block of the bytes asked for, or null.
typedef char* (*BlockMaker)(DWORD bytes);

char* MakePlaylistBlock(DWORD bytes) {
    return static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, bytes));
}

// Opens `name` without sharing, takes its size (above `limit` it is refused before anything is
// allocated), gets a block of size + 16 bytes from `make`, reads the whole file into it from its
// start and closes the file. `*block` is the block, or null when none was made; once made it is
// the caller's to release, also when the read fails. `*size` is the file's size once known.
FileReadResult ReadWholeFile(const char* name, DWORD limit, BlockMaker make, char** block,
                             DWORD* size) {
    *block = nullptr;
    *size = 0;
    HANDLE file =
        CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileNotOpened;
    }
    // The high word is asked for, so a file of 4 GiB and more is not taken for the small size of
    // its low word.
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE || high != 0 || low > limit) {
        CloseHandle(file);
        return FileUnreadable;
    }
    *size = low;
    // The 16 zero bytes behind the contents end the text for the parser, which looks up to six
    // bytes ahead, and let the playlist scan look at the byte behind a final CR.
    *block = make(low + 16);
    if (!*block) {
        CloseHandle(file);
        return FileNoMemory;
    }
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD read = 0;
    BOOL ok = ReadFile(file, *block, low, &read, nullptr);
    CloseHandle(file);
    return ok && read == low ? FileRead : FileUnreadable;
}

// The entry `index` of the playlist file's contents (`size` bytes, zero bytes behind them) into
// songPath. Lines end with CR and the byte behind each CR (normally LF) is passed over unseen. A
// line that begins with "#" is a comment (#EXTM3U, #EXTINF); every other line is an entry, empty
// ones included, so a "#" inside a file name shifts nothing.
PlaylistResult FindPlaylistEntry(const char* contents, DWORD size, int index, char* songPath) {
    DWORD position = 0;
    int counted = 0;
    bool counts = true;
    bool lineStart = true;
    bool found = false;
    for (;;) {
        if (lineStart) {
            counts = contents[position] != '#';
            lineStart = false;
        }
        if (counted == index && counts) {
            found = true;
            break;
        }
        if (contents[position] == '\r') {
            ++position;
            if (counts) {
                ++counted;
            }
            lineStart = true;
        }
        ++position;
        if (position >= size) {
            break;
        }
    }
    if (!found && counted != index) {
        return NoSuchEntry;
    }
    // After a final CR the position can stand one byte past the end: the name is empty.
    DWORD start = position < size ? position : size;
    DWORD end = start;
    while (end < size && contents[end] != '\r') {
        ++end;
    }
    if (end - start > static_cast<DWORD>(LyricPathSize - 1)) {
        return SongNameTooLong;
    }
    // A zero byte inside the line simply ends the name early.
    for (DWORD i = start; i < end; ++i) {
        songPath[i - start] = contents[i];
    }
    songPath[end - start] = '\0';
    return EntryFound;
}
} // namespace

const char* LyricFileStatus(LoadResult result) {
    // No default: a result added to LoadResult without its text is a compiler warning here.
    switch (result) {
    case Loaded:
        return "";
    case NotFound:
        return "Lyric file %s or .txt not found!";
    case NoMemory:
        return "Memory Allocation Error! Please restart...";
    case Unreadable:
        return "Error! Lyric file %s corrupted!";
    case NoTimeTags:
        return "Incompatible! No time tag in lyric file %s";
    }
    return "Error preparing lyrics file!"; // a number outside LoadResult
}

const char* PlaylistStatus(PlaylistResult result) {
    // No default: a result added to PlaylistResult without its text is a compiler warning here.
    switch (result) {
    case EntryFound:
    case NoSuchEntry:
        return "";
    case PlaylistNotFound:
        return "Playlist file (winamp.%s) not found!";
    case PlaylistNoMemory:
        return "Memory Allocation Error! Please restart...";
    case PlaylistUnreadable:
        return "Error reading playlist file!";
    case PlaylistNameTooLong:
        return "Error! Playlist file name too long...";
    case SongNameTooLong:
        return "Error! Song file name in playlist too long...";
    }
    return "Error preparing lyrics file!"; // a number outside PlaylistResult
}

LoadResult LoadLyricFile(const char* fileName) {
    char* text = nullptr;
    DWORD size = 0;
    // The old block is released only once the file is open and its size is acceptable; a short
    // read leaves the new block, partly filled, with an empty table.
    FileReadResult r = ReadWholeFile(fileName, MaxLyricFileSize, ReplaceLyricText, &text, &size);
    if (r != FileRead) {
        return static_cast<LoadResult>(r);
    }
    return ParseTimeTags(static_cast<int>(size));
}

PlaylistResult ReadPlaylistEntry(HWND hostWindow, int index, char* songPath) {
    int version = QueryHostVersion(hostWindow);
    songPath[0] = '\0';
    if (version >= FirstVersionWithEntryQuery) {
        const char* fromHost = QueryPlaylistEntryFile(hostWindow, index);
        // The host's buffer is the host's: copied once, bounded, and only the copy is used.
        if (fromHost && CopyBounded(songPath, LyricPathSize, fromHost) < 0) {
            return SongNameTooLong;
        }
        if (songPath[0] != '\0') {
            return EntryFound;
        }
    }

    char playlistName[LyricPathSize];
    if (!JoinName(playlistName, HostDirectory,
                  version >= FirstVersionWithM3u ? "winamp.m3u" : "winamp.pl")) {
        return PlaylistNameTooLong;
    }
    char* contents = nullptr;
    DWORD size = 0;
    FileReadResult r =
        ReadWholeFile(playlistName, MaxPlaylistFileSize, MakePlaylistBlock, &contents, &size);
    PlaylistResult result = r == FileRead ? FindPlaylistEntry(contents, size, index, songPath)
                                          : static_cast<PlaylistResult>(r);
    if (contents) {
        LocalFree(contents);
    }
    return result;
}

int LocateLyrics(HWND hostWindow) {
    ReleaseLyricText();

    int index = QueryPlaylistPosition(hostWindow);
    PlaylistResult entry = ReadPlaylistEntry(hostWindow, index, SongPath);
    if (entry < 0) {
        // Names the file that was looked for: the same threshold as the reader's choice.
        const char* extension = QueryHostVersion(hostWindow) >= FirstVersionWithM3u ? "m3u" : "pl";
        wsprintfA(StatusText, PlaylistStatus(entry), extension);
        return -1;
    }

    return LocateSongLyrics(SongPath);
}

int LocateSongLyrics(const char* songPath) {
    ReleaseLyricText();
    if (songPath != SongPath && CopyBounded(SongPath, LyricPathSize, songPath) < 0) {
        lstrcpyA(StatusText, PlaylistStatus(SongNameTooLong));
        return -1;
    }

    const SettingsRecord& options = *LookupSettings;
    if (options.WithinMP3) {
        LoadResult tag = ReadLyrics3Tag(SongPath);
        TellPlaceTried(PlaceTag, SongPath, tag);
        if (tag == Loaded) {
            StatusText[0] = '\0';
            return 1;
        }
    }

    // The last dot of the whole path, folder names included: 'C:\My.Music\Song' cuts to 'C:\My.'.
    int dot = LastDot(SongPath);
    if (dot < 0) {
        lstrcpyA(StatusText, "Error! Invalid song name in playlist...");
        return -1;
    }
    SongPath[dot + 1] = '\0';

    // The last lyric file step that ran: whether its names fitted, and what its last file gave.
    bool tried = false;
    bool fitted = false;
    LoadResult r = NotFound;
    if (options.SameDir) {
        tried = true;
        fitted = TryLyricFiles(SongPath, r, PlaceBesideSong);
        if (fitted && r == Loaded) {
            StatusText[0] = '\0';
            return 1;
        }
    }

    // "Search in custom path": the lyrics folder is searched only while the box is checked.
    if (options.CustomPathEnabled) {
        tried = true;
        bool placed = PlaceInLyricDir();
        fitted = placed && TryLyricFiles(SongPath, r, PlaceLyricDir);
        if (!fitted) {
            LyricFileName[0] = '\0';
            if (!placed) {
                TellPlaceTried(PlaceLyricDir, LyricFileName, 0);
            }
        } else if (r >= 0) {
            StatusText[0] = '\0';
            return 1;
        }
    }

    if (!tried) {
        lstrcpyA(StatusText, "No lyric found: no lyric file search is enabled!");
        return -1;
    }
    // The last file tried, in the folder step's wording, whichever step tried it. Every format
    // with a 259-character name stays well inside StatusText's 512 bytes.
    if (!fitted) {
        lstrcpyA(StatusText, LyricNameTooLongStatus);
    } else {
        wsprintfA(StatusText, LyricFileStatus(r), LyricFileName);
    }
    return -1;
}
