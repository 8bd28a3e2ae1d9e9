// Any bytes as the end of an MP3 file, read through the in-memory file stand-in. The first byte
// shapes the file: bit 0 closes it with an ID3v1 block, bit 1 puts audio ahead of the tail (zero
// bytes that take no memory; 4 KiB plus 16 KiB for each step of bits 2 to 7), so that tag sizes
// up to the largest the footer can state point inside the file. The reader must close the file,
// answer Loaded, Unreadable or NoTimeTags, leave Count alone when it fails before parsing, and
// leave a timeline that keeps its promises, with a text from ahead of the footer, when it loads.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "tests/native/standin.h"
#include "tests/support/timeline_check.h"

namespace {
const char SongName[] = "C:\\Music\\Song.mp3";

void Fail(const char* what) {
    fprintf(stderr, "fuzz_lyrics3: %s\n", what);
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    unsigned flags = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (flags & 1) {
        bytes += "TAG" + std::string(125, ' ');
    }
    DWORD lead = (flags & 2) ? 4096 + (flags >> 2) * 16384 : 0;
    DWORD fileSize = lead + static_cast<DWORD>(bytes.size());
    StandinClearFiles();
    StandinPutLargeFile(SongName, lead, bytes, fileSize);

    ReleaseLyricText();
    LyricTimeline.Count = 0;
    int r = ReadLyrics3Tag(SongName);
    if (StandinOpenFileCount() != 0) {
        Fail("the song file was left open");
    }
    if (r == Loaded) {
        // The lyric field lies inside the file, so its length bounds every entry's text; reads
        // past the block itself trap in AddressSanitizer.
        if (const char* fault = TimelineFault(static_cast<int>(fileSize))) {
            Fail(fault);
        }
        // The lyric ends where the tag's fields end: its text, up to the end of its last line,
        // stands in the file ahead of the footer, never running on into the footer's bytes.
        int end = 0;
        for (int i = 0; i < LyricTimeline.Count; ++i) {
            const LyricEntry& e = LyricTimeline.Entries[i];
            if (e.TextOffset + e.TextLength > end) {
                end = e.TextOffset + e.TextLength;
            }
        }
        // As the reader decides it: an ID3v1 block is there when the last 128 bytes begin so.
        bool id3v1 = bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 3, "TAG") == 0;
        size_t footerStart = bytes.size() - (id3v1 ? 128 : 0) - 15;
        std::string ahead = std::string(lead, '\0') + bytes.substr(0, footerStart);
        if (ahead.find(std::string(LyricTimeline.Text, static_cast<size_t>(end))) ==
            std::string::npos) {
            Fail("the lyric's text runs on past the tag's fields");
        }
    } else if (r == Unreadable) {
        if (LyricTimeline.Count != 0) {
            Fail("a failed read changed Count");
        }
    } else if (r != NoTimeTags) {
        Fail("a result other than Loaded, Unreadable or NoTimeTags");
    }
    return 0;
}
