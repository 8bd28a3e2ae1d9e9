// A whole lyric lookup with the song's path, LyricDir, MP3LastPath and the files' contents from
// the input:
//   flags, flags2, MP3LastPath (signed byte), song path length (16 bits) and path,
//   LyricDir length (16 bits, at most 259) and LyricDir, then the contents of every file
// (numbers of two bytes little end first). Flags: bit 0 WithinMP3, bit 1 SameDir, bit 2
// CustomPathEnabled, bit 3 the song file exists, bits 4-7 the txt and lrc files beside the song
// and the txt and lrc files elsewhere (the lyrics folder) exist. Flags2: bit 0 the files hold
// more zeros ahead of the contents than a lyric file may hold, bit 1 they report more bytes
// than they give, bits 2-3 that many allocations fail, bit 4 the host gives no name for the
// entry (the playlist file is read), bit 5 the playlist file exists and lists the song, bit 6
// the host's folder is too long for the playlist file's name, bit 7 the playlist file reports
// more bytes than it gives.
// The lookup must answer 1 with StatusText empty and a timeline that keeps its promises, or -1
// with a reason; no entry may point outside the text block, whatever the result; every name it
// builds and opens ends inside its 260-byte buffer, StatusText inside its 512 bytes, and every file
// opened is closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <windows.h>

#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "settings/settings.h"
#include "fuzz/fuzz_input.h"
#include "tests/native/standin.h"
#include "tests/support/timeline_check.h"

namespace {
struct Lookup {
    unsigned Flags;
    unsigned Flags2;
    std::string Song;     // as the host holds it: these bytes and a zero
    std::string Stem;     // the song path up to and with its last dot
    std::string Contents; // of every file that exists
    DWORD Lead;
    DWORD Reported;
};
Lookup lookup;

void Fail(const char* what) {
    fprintf(stderr, "fuzz_locator: %s\n", what);
    abort();
}

LRESULT Answer(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != HostQueryMessage) {
        return 0;
    }
    switch (lParam) {
    case HostQueryVersion:
        return 6402;
    case HostQueryEntryFile:
        return (lookup.Flags2 & 0x10) ? 0 : reinterpret_cast<LRESULT>(lookup.Song.c_str());
    default:
        return 0; // playlist position 0
    }
}

bool EndsWith(const std::string& name, const char* tail) {
    size_t n = strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

// Decides by the name alone whether the file the lookup asks for exists.
void MaybeCreate(const char* name) {
    size_t length = strlen(name);
    if (length >= LyricPathSize) {
        Fail("a name longer than its 260-byte buffer was opened");
    }
    std::string n(name, length);
    unsigned f = lookup.Flags;
    bool exists;
    if (n == lookup.Song) {
        exists = f & 0x08;
    } else if (EndsWith(n, "txt") || EndsWith(n, "lrc")) {
        bool txt = EndsWith(n, "txt");
        bool beside = !lookup.Stem.empty() && n.size() == lookup.Stem.size() + 3 &&
                      n.compare(0, lookup.Stem.size(), lookup.Stem) == 0;
        exists = beside ? (f & (txt ? 0x10 : 0x20)) : (f & (txt ? 0x40 : 0x80));
    } else {
        exists = false; // the playlist file, when it exists, was stored beforehand
    }
    if (exists) {
        StandinPutLargeFile(n, lookup.Lead, lookup.Contents, lookup.Reported);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = {data, size, 0};
    lookup.Flags = in.Byte();
    lookup.Flags2 = in.Byte();
    int lastPath = static_cast<int8_t>(in.Byte());
    std::string song = in.Bytes(in.Word());
    unsigned dirLength = in.Word();
    std::string dir = in.Bytes(dirLength < 259 ? dirLength : 259);
    lookup.Contents = in.Bytes(size);

    lookup.Song = song.c_str(); // the host's text ends at its first zero
    size_t dot = lookup.Song.rfind('.');
    lookup.Stem = dot == std::string::npos ? "" : lookup.Song.substr(0, dot + 1);
    lookup.Lead = (lookup.Flags2 & 1) ? MaxLyricFileSize + 1 : 0;
    lookup.Reported = lookup.Lead + static_cast<DWORD>(lookup.Contents.size());
    if (lookup.Flags2 & 2) {
        lookup.Reported += 1;
    }

    Settings.WithinMP3 = lookup.Flags & 1;
    Settings.SameDir = (lookup.Flags >> 1) & 1;
    Settings.CustomPathEnabled = (lookup.Flags >> 2) & 1;
    Settings.MP3LastPath = lastPath;
    memcpy(Settings.LyricDir, dir.data(), dir.size());
    Settings.LyricDir[dir.size()] = '\0';
    std::string hostFolder = "C:\\Player\\";
    if (lookup.Flags2 & 0x40) {
        hostFolder = "C:\\" + std::string(250, 'h') + "\\"; // 254 characters: no room for the name
    }
    lstrcpyA(HostDirectory, hostFolder.c_str());
    memset(StatusText, 'x', sizeof StatusText - 1);
    StatusText[sizeof StatusText - 1] = '\0';

    StandinClearFiles();
    if (lookup.Flags2 & 0x20) {
        std::string playlist = "#EXTM3U\r\n" + lookup.Song + "\r\n";
        DWORD reported = static_cast<DWORD>(playlist.size()) + ((lookup.Flags2 & 0x80) ? 7 : 0);
        StandinPutLargeFile(hostFolder + "winamp.m3u", 0, playlist, reported);
    }
    StandinSetMessageHandler(Answer);
    StandinSetMissingFileHandler(MaybeCreate);
    StandinFailAllocations((lookup.Flags2 >> 2) & 3);
    int r = LocateLyrics(FuzzHostWindow());
    StandinFailAllocations(0);
    StandinSetMissingFileHandler(nullptr);
    StandinSetMessageHandler(nullptr);

    if (StandinOpenFileCount() != 0) {
        Fail("a file was left open");
    }
    // Whatever the result, no entry in use points outside the block now held: a reader that put
    // a new block in place took the old block's entries with it.
    size_t block = LyricTimeline.Text ? StandinBlockSize(LyricTimeline.Text) : 0;
    for (int i = 0; i < LyricTimeline.Count; ++i) {
        const LyricEntry& e = LyricTimeline.Entries[i];
        if (e.TextLength > 0 &&
            (e.TextOffset < 0 ||
             static_cast<size_t>(e.TextOffset) + static_cast<size_t>(e.TextLength) > block)) {
            Fail("an entry points outside the text block");
        }
    }
    if (!memchr(StatusText, 0, sizeof StatusText)) {
        Fail("StatusText not terminated inside its 512 bytes");
    }
    if (!memchr(SongPath, 0, sizeof SongPath) || !memchr(LyricFileName, 0, sizeof LyricFileName)) {
        Fail("SongPath or LyricFileName not terminated inside its 260 bytes");
    }
    if (r == 1) {
        if (StatusText[0] != '\0') {
            Fail("a lyric loaded and StatusText not empty");
        }
        if (const char* fault = TimelineFault(static_cast<int>(lookup.Reported))) {
            Fail(fault);
        }
    } else if (r == -1) {
        if (StatusText[0] == '\0') {
            Fail("a failed lookup without a reason");
        }
    } else {
        Fail("a result other than 1 or -1");
    }
    return 0;
}
