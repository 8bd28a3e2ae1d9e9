// Any bytes as the host's playlist file, with the entry index, the host's version, its folder
// and its own answer for the entry taken from the first bytes:
//   flags, index (16-bit signed), folder length, answer length (16 bits), answer, file contents
// (numbers of two bytes little end first). Flags: bits 0-2 pick the version from VersionTable;
// bit 3 the host answers the entry query with the answer (null otherwise); bit 4 there is no
// playlist file; bit 5 the file lies under the other name (winamp.pl for winamp.m3u and back);
// bit 6 the file reports more bytes than it gives; bit 7 it reports more than 64 MiB.
// SongPath is a block of exactly 260 bytes, so a name written past it traps; it must always end
// inside them, be empty unless the result is 1, and otherwise hold the host's answer or a line
// of the file. Every file opened is closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <windows.h>

#include "lyrics/locator.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "fuzz/fuzz_input.h"
#include "tests/native/standin.h"

namespace {
const int VersionTable[8] = {0, 1500, 2003, 2004, 5811, 5812, 6401, 6402};

struct Host {
    int Version;
    const char* Answer; // what the entry query gives: exactly its bytes and a zero, or null
    int AnswerQueries;
    int OtherQueries;
};
Host host;

LRESULT Answer(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != HostQueryMessage) {
        ++host.OtherQueries;
        return 0;
    }
    switch (lParam) {
    case HostQueryVersion:
        return host.Version;
    case HostQueryEntryFile:
        ++host.AnswerQueries;
        return reinterpret_cast<LRESULT>(host.Answer);
    default:
        ++host.OtherQueries;
        return 0;
    }
}

void Fail(const char* what) {
    fprintf(stderr, "fuzz_playlist: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = {data, size, 0};
    unsigned flags = in.Byte();
    int index = static_cast<int16_t>(in.Byte() | in.Byte() << 8);
    unsigned folderLength = in.Byte();
    unsigned answerLength = in.Byte() | in.Byte() << 8;
    std::string answer = in.Bytes(answerLength);
    std::string contents = in.Bytes(size);

    // "C:\" and a folder of up to 255 more characters with its backslash: at most 259.
    std::string folder = "C:\\" + std::string(folderLength, 'p') + "\\";
    if (folderLength == 0) {
        folder = "C:\\";
    }
    memcpy(HostDirectory, folder.c_str(), folder.size() + 1);

    host = Host{VersionTable[flags & 7], nullptr, 0, 0};
    char* answerBlock = nullptr;
    if (flags & 8) {
        answerBlock = static_cast<char*>(malloc(answer.size() + 1));
        memcpy(answerBlock, answer.c_str(), answer.size() + 1);
        host.Answer = answerBlock;
    }
    StandinSetMessageHandler(Answer);

    StandinClearFiles();
    bool m3u = host.Version >= 5812;
    if (flags & 0x20) {
        m3u = !m3u;
    }
    std::string fileName = folder + (m3u ? "winamp.m3u" : "winamp.pl");
    if (!(flags & 0x10)) {
        DWORD reported = static_cast<DWORD>(contents.size());
        if (flags & 0x40) {
            reported += 1 + (flags & 7);
        }
        if (flags & 0x80) {
            reported += 64u * 1024 * 1024 + 1;
        }
        StandinPutLargeFile(fileName, 0, contents, reported);
    }

    char* songPath = static_cast<char*>(malloc(LyricPathSize));
    memset(songPath, 'x', LyricPathSize);
    int r = ReadPlaylistEntry(FuzzHostWindow(), index, songPath);

    if (StandinOpenFileCount() != 0) {
        Fail("the playlist file was left open");
    }
    if (!memchr(songPath, 0, LyricPathSize)) {
        Fail("SongPath not terminated inside its 260 bytes");
    }
    if (r < -5 || r > 1) {
        Fail("a result outside 1 to -5");
    }
    if (r != 1 && songPath[0] != '\0') {
        Fail("SongPath not empty after a result other than 1");
    }
    if (host.OtherQueries != 0 || host.AnswerQueries > 1) {
        Fail("queries the reader has no use for");
    }
    if ((host.Version >= 2004) != (host.AnswerQueries == 1)) {
        Fail("the entry query asked of the wrong host versions");
    }
    size_t answered = host.Answer ? strlen(host.Answer) : 0;
    if (host.Version >= 2004 && answered > 0 && answered < LyricPathSize &&
        (r != 1 || strcmp(songPath, host.Answer) != 0)) {
        Fail("the host's own name for the entry was not taken");
    }
    if (r == 1 && songPath[0] != '\0') {
        size_t n = strlen(songPath);
        bool fromHost = host.Answer && strcmp(songPath, host.Answer) == 0;
        bool fromFile = memmem(contents.data(), contents.size(), songPath, n) != nullptr &&
                        !memchr(songPath, '\r', n);
        if (!fromHost && !fromFile) {
            Fail("SongPath is neither the host's answer nor a line of the playlist");
        }
    }
    free(songPath);
    free(answerBlock);
    StandinSetMessageHandler(nullptr);
    return 0;
}
