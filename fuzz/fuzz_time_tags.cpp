// Any bytes as lyric text, in a block of exactly the size the parser may look at: six bytes from
// the text's end, fewer than either reader allocates (16 behind a lyric file, at least 15 behind
// a tag's lyric field), so AddressSanitizer traps every read past the parser's allowance. A
// Loaded parse must leave a timeline that keeps every promise the display relies on; any other
// result must be NoTimeTags with at most one entry made; the text is never changed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

#include "lyrics/time_tags.h"
#include "lyrics/timeline.h"
#include "tests/support/timeline_check.h"

namespace {
void Fail(const char* what) {
    fprintf(stderr, "fuzz_time_tags: %s\n", what);
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0; // the file loader refuses lyric files this large before parsing
    }
    int length = static_cast<int>(size);
    ReleaseLyricText();
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, size + 6));
    if (size) {
        memcpy(LyricTimeline.Text, data, size);
    }
    // Behind the zero a tag's remains may follow (the Lyrics3 reader reads the field over the
    // start of its block); the parser may look at them but never count them as text.
    for (size_t i = 1; i < 6 && i <= size; ++i) {
        LyricTimeline.Text[size + i] = static_cast<char>(data[i - 1]);
    }
    int r = ParseTimeTags(length);
    if (size && memcmp(LyricTimeline.Text, data, size) != 0) {
        Fail("the parser changed the text");
    }
    if (r == Loaded) {
        if (const char* fault = TimelineFault(length)) {
            Fail(fault);
        }
    } else if (r != NoTimeTags) {
        Fail("a result other than Loaded or NoTimeTags");
    } else if (LyricTimeline.Count < 0 || LyricTimeline.Count > 1) {
        Fail("NoTimeTags with more than one entry");
    }
    return 0;
}
