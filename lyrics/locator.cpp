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

namespace {
// Host versions that change how the playlist entry is found.
const int FirstVersionWithEntryQuery = 2004;
const int FirstVersionWithM3u = 5812;

// Not a LoadResult: the lyric file's name did not fit LyricFileName, so nothing was opened.
const int LyricNameTooLong = -100;

// Length of a text that should be terminated inside `size` bytes; `size` when it is not, which
// every caller treats as too long.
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
    int a = BoundedLength(first, LyricPathSize);
    int b = BoundedLength(second, LyricPathSize);
    if (a + b > LyricPathSize - 1) {
        return false;
    }
    if (out != first) {
        lstrcpyA(out, first);
    }
    lstrcatA(out, second);
    return true;
}

} // namespace

// The folder step's wording for a lyric file that could not be loaded; `r` is its result and
// LyricFileName its name.
void WriteLyricFileMessage(int r) {
    // Every format below with a 259-character name stays well inside StatusText's 512 bytes.
    switch (r) {
    case NoTimeTags:
        wsprintfA(StatusText, "Incompatible! No time tag in lyric file %s", LyricFileName);
        break;
    case Unreadable:
        wsprintfA(StatusText, "Error! Lyric file %s corrupted!", LyricFileName);
        break;
    case NoMemory:
        lstrcpyA(StatusText, "Memory Allocation Error! Please restart...");
        break;
    case NotFound:
        wsprintfA(StatusText, "Lyric file %s or .txt not found!", LyricFileName);
        break;
    case LyricNameTooLong:
        lstrcpyA(StatusText, "Error! Lyric file name too long...");
        break;
    default:
        lstrcpyA(StatusText, "Error preparing lyrics file!");
        break;
    }
}

namespace {
void WritePlaylistMessage(int r, int version) {
    switch (r) {
    case Unreadable:
        lstrcpyA(StatusText, "Error reading playlist file!");
        break;
    case NoMemory:
        lstrcpyA(StatusText, "Memory Allocation Error! Please restart...");
        break;
    case NotFound:
        // Names the file that was looked for: the same threshold as the reader's choice.
        wsprintfA(StatusText, "Playlist file (winamp.%s) not found!",
                  version >= FirstVersionWithM3u ? "m3u" : "pl");
        break;
    case PlaylistNameTooLong:
        lstrcpyA(StatusText, "Error! Playlist file name too long...");
        break;
    case SongNameTooLong:
        lstrcpyA(StatusText, "Error! Song file name in playlist too long...");
        break;
    default:
        lstrcpyA(StatusText, "Error preparing lyrics file!");
        break;
    }
}

void TellPlaceTried(int place, const char* name, int result) {
    if (LyricPlaceTried) {
        LyricPlaceTried(place, name, result);
    }
}

// `stem` (a song name cut behind its dot) with "txt", then with "lrc" when the txt file does
// not exist. Leaves the last name tried in LyricFileName and returns the last result.
int TryLyricFiles(const char* stem, int place) {
    if (!JoinName(LyricFileName, stem, "txt")) {
        // Both extensions are three letters: the lrc name would not fit either.
        LyricFileName[0] = '\0';
        TellPlaceTried(place, LyricFileName, LyricNameTooLong);
        return LyricNameTooLong;
    }
    int r = LoadLyricFile(LyricFileName);
    TellPlaceTried(place, LyricFileName, r);
    if (r == NotFound) {
        JoinName(LyricFileName, stem, "lrc");
        r = LoadLyricFile(LyricFileName);
        TellPlaceTried(place, LyricFileName, r);
    }
    return r;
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
    const char* dir = Settings.LyricDir;
    int dirLength = BoundedLength(dir, static_cast<int>(sizeof Settings.LyricDir));
    if (dirLength >= static_cast<int>(sizeof Settings.LyricDir)) {
        return false;
    }
    const char* relative = RelativePart(SongPath, Settings.MP3LastPath);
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

// The size of an open file, or -1 when it is unknown or above `limit`. The high word is asked
// for, so a file of 4 GiB and more is not taken for the small size of its low word.
long long SizeWithin(HANDLE file, DWORD limit) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE || high != 0 || low > limit) {
        return -1;
    }
    return low;
}
} // namespace

int LoadLyricFile(const char* fileName) {
    HANDLE file = CreateFileA(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return NotFound;
    }
    long long known = SizeWithin(file, MaxLyricFileSize);
    if (known < 0) {
        CloseHandle(file);
        return Unreadable; // refused before the timeline is touched
    }
    DWORD size = static_cast<DWORD>(known);
    ReleaseLyricText();
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, size + 16));
    if (!LyricTimeline.Text) {
        CloseHandle(file);
        return NoMemory;
    }
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD read = 0;
    if (!ReadFile(file, LyricTimeline.Text, size, &read, nullptr) || read < size) {
        CloseHandle(file);
        return Unreadable; // the block stays, partly filled; the lookup reports failure
    }
    CloseHandle(file);
    return ParseTimeTags(static_cast<int>(size));
}

int ReadPlaylistEntry(HWND hostWindow, int index, char* songPath) {
    int version = QueryHostVersion(hostWindow);
    songPath[0] = '\0';
    if (version >= FirstVersionWithEntryQuery) {
        const char* fromHost = QueryPlaylistEntryFile(hostWindow, index);
        if (fromHost) {
            if (BoundedLength(fromHost, LyricPathSize) > LyricPathSize - 1) {
                return SongNameTooLong;
            }
            lstrcpyA(songPath, fromHost);
            if (songPath[0] != '\0') {
                return 1;
            }
        }
    }

    char playlistName[LyricPathSize];
    if (!JoinName(playlistName, HostDirectory,
                  version >= FirstVersionWithM3u ? "winamp.m3u" : "winamp.pl")) {
        return PlaylistNameTooLong;
    }
    HANDLE file = CreateFileA(playlistName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return NotFound;
    }
    long long known = SizeWithin(file, MaxPlaylistFileSize);
    if (known < 0) {
        CloseHandle(file);
        return Unreadable;
    }
    DWORD size = static_cast<DWORD>(known);
    // The 16 zero bytes behind the contents let the scan look at the byte behind a final CR.
    char* contents = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, size + 16));
    if (!contents) {
        CloseHandle(file);
        return NoMemory;
    }
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD read = 0;
    BOOL ok = ReadFile(file, contents, size, &read, nullptr);
    CloseHandle(file);
    if (!ok || read < size) {
        LocalFree(contents);
        return Unreadable;
    }

    // Lines end with CR and the byte behind each CR (normally LF) is passed over unseen. A line
    // that begins with "#" is a comment (#EXTM3U, #EXTINF); every other line is an entry, empty
    // ones included, so a "#" inside a file name shifts nothing.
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
    int result = 0;
    if (found || counted == index) {
        // After a final CR the position can stand one byte past the end: the name is empty.
        DWORD start = position < size ? position : size;
        DWORD end = start;
        while (end < size && contents[end] != '\r') {
            ++end;
        }
        if (end - start > static_cast<DWORD>(LyricPathSize - 1)) {
            result = SongNameTooLong;
        } else {
            // A zero byte inside the line simply ends the name early.
            for (DWORD i = start; i < end; ++i) {
                songPath[i - start] = contents[i];
            }
            songPath[end - start] = '\0';
            result = 1;
        }
    }
    LocalFree(contents);
    return result;
}

int LocateLyrics(HWND hostWindow) {
    LyricTimeline.Count = 0;
    ReleaseLyricText();

    int index = QueryPlaylistPosition(hostWindow);
    int r = ReadPlaylistEntry(hostWindow, index, SongPath);
    if (r < 0) {
        WritePlaylistMessage(r, QueryHostVersion(hostWindow));
        return -1;
    }
    return LocateSongLyrics(SongPath);
}

int LocateSongLyrics(const char* songPath) {
    LyricTimeline.Count = 0;
    ReleaseLyricText();
    if (songPath != SongPath) {
        if (BoundedLength(songPath, LyricPathSize) > LyricPathSize - 1) {
            WritePlaylistMessage(SongNameTooLong, 0);
            return -1;
        }
        lstrcpyA(SongPath, songPath);
    }

    if (Settings.WithinMP3) {
        int tag = ReadLyrics3Tag(SongPath);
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

    // Set once a lyric file was tried (or refused for its name), so a failure can say why.
    bool tried = false;
    int r = 0;
    if (Settings.SameDir) {
        r = TryLyricFiles(SongPath, PlaceBesideSong);
        if (r == Loaded) {
            StatusText[0] = '\0';
            return 1;
        }
        tried = true;
    }

    // "Search in custom path": the lyrics folder is searched only while the box is checked.
    if (Settings.CustomPathEnabled) {
        if (PlaceInLyricDir()) {
            r = TryLyricFiles(SongPath, PlaceLyricDir);
        } else {
            LyricFileName[0] = '\0';
            r = LyricNameTooLong;
            TellPlaceTried(PlaceLyricDir, LyricFileName, r);
        }
        if (r >= 0) {
            StatusText[0] = '\0';
            return 1;
        }
        tried = true;
    }

    if (!tried) {
        lstrcpyA(StatusText, "No lyric found: no lyric file search is enabled!");
        return -1;
    }
    // The last file tried, in the folder step's wording, whichever step tried it.
    WriteLyricFileMessage(r);
    return -1;
}
