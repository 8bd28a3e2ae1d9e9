// The scroll engine under any timeline the parser can produce, any window and any line height the
// settings file can hold, and any playback position or song length the host can report. UBSan
// traps a division by zero or a signed overflow; the checks below trap a wrong active line and a
// change report that does not match the offsets it compares.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

namespace {

void Fail(const char* what) {
    fprintf(stderr, "fuzz_scroll: %s\n", what);
    abort();
}

// A timeline that keeps the parser's promises: 1 to 321 entries, whole seconds in non-decreasing
// order, timed first and last entries, gap entries only in between. XOffsets as the ribbon
// layout writes them: each step is the line height plus the text's width, or plus 50 when the
// width is 0. Widths and the height are kept where a window can show them; the sums use 64 bits
// and are clamped, as offsets of a real ribbon never come near the 32-bit range.
int MakeValidTimeline(FuzzedDataProvider& in, int lineHeight) {
    int n = in.ConsumeIntegralInRange<int>(1, MaxLyricEntries + 1);
    int time = 1000 * in.ConsumeIntegralInRange<int>(1, 600);
    for (int i = 0; i < n; ++i) {
        bool gap = i > 0 && i < n - 1 && in.ConsumeBool();
        LyricEntry& e = LyricTimeline.Entries[i];
        if (gap) {
            e.StartTime = 0;
            e.TextLength = 0;
        } else {
            if (i > 0) {
                // Equal times are common (several tags on one line); big jumps too.
                time += 1000 * in.ConsumeIntegralInRange<int>(0, 3600);
                if (time > 5999000) {
                    time = 5999000; // '[99:59]', the largest tag value
                }
            }
            e.StartTime = time;
            e.TextLength = in.ConsumeIntegralInRange<int>(0, 200);
        }
        e.TextOffset = 0;
    }
    long long x = 0;
    for (int i = 0; i <= n; ++i) {
        LyricTimeline.Entries[i].XOffset = static_cast<int>(x);
        if (i < n) {
            int width = LyricTimeline.Entries[i].TextLength == 0
                            ? 0
                            : in.ConsumeIntegralInRange<int>(0, 4000);
            x += lineHeight + (width == 0 ? 50 : width);
            if (x > 0x3FFFFFFF) {
                x = 0x3FFFFFFF;
            }
        }
    }
    return n;
}

// Whatever a failed parse or an older lyric can leave behind: any count, any times and offsets.
// The paint handler runs the updates in that state too, so they must not fault on it.
int MakeArbitraryTimeline(FuzzedDataProvider& in) {
    int n = in.ConsumeIntegralInRange<int>(-2, LyricEntrySlots + 2);
    for (int i = 0; i < LyricEntrySlots; ++i) {
        LyricEntry& e = LyricTimeline.Entries[i];
        e.StartTime = in.ConsumeIntegral<int>();
        e.TextOffset = 0;
        e.TextLength = 0;
        e.XOffset = in.ConsumeIntegral<int>();
        if (in.remaining_bytes() == 0) {
            break;
        }
    }
    return n;
}

// The result must say whether the offset or the line moved since the same mode's last update.
void CheckUpdate(bool changed, int lastOffset, int lastLine, int storedOffset, int storedLine,
                 int n) {
    bool moved = ScrollState.ScrollOffset != lastOffset || ScrollState.CurrentLine != lastLine;
    if (changed != moved) {
        Fail("change report differs from the offsets it compares");
    }
    if (storedOffset != ScrollState.ScrollOffset || storedLine != ScrollState.CurrentLine) {
        Fail("last pair not updated");
    }
    // Beyond the table's slots nothing can be active, whatever Count says.
    int usable = n < LyricEntrySlots ? n : LyricEntrySlots;
    if (ScrollState.CurrentLine < 0 || ScrollState.CurrentLine > usable) {
        Fail("CurrentLine outside 0..n");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    LyricTimeline.Text = nullptr;
    ScrollState = ScrollStateRecord{};
    bool valid = in.ConsumeBool();
    if (valid) {
        // Screen sizes from 0 to 4000 pixels, a line height that fonts of 1 to 300 pixels and
        // a moderate line space give.
        Settings.Screen_w = in.ConsumeIntegralInRange<int>(0, 4000);
        Settings.Screen_h = in.ConsumeIntegralInRange<int>(0, 4000);
        LineHeight = in.ConsumeIntegralInRange<int>(-100, 1000);
        LyricTimeline.Count = MakeValidTimeline(in, LineHeight);
    } else {
        // A hand-edited plugin.ini holds any numbers at all.
        Settings.Screen_w = in.ConsumeIntegral<int>();
        Settings.Screen_h = in.ConsumeIntegral<int>();
        LineHeight = in.ConsumeIntegral<int>();
        LyricTimeline.Count = MakeArbitraryTimeline(in);
    }
    int n = LyricTimeline.Count;
    int songLength =
        valid ? 1000 * in.ConsumeIntegralInRange<int>(0, 2000000) : in.ConsumeIntegral<int>();

    while (in.remaining_bytes() > 0) {
        int position = in.ConsumeIntegral<int>();
        bool horizontal = in.ConsumeBool();
        int lastOffset, lastLine;
        bool changed;
        if (horizontal) {
            lastOffset = ScrollState.LastHorizontalOffset;
            lastLine = ScrollState.LastHorizontalLine;
            changed = UpdateHorizontalScroll(position);
            if (n >= 1) {
                CheckUpdate(changed, lastOffset, lastLine, ScrollState.LastHorizontalOffset,
                            ScrollState.LastHorizontalLine, n);
                if (UpdateHorizontalScroll(position)) {
                    Fail("a repeated horizontal update asks for a repaint");
                }
            }
        } else {
            lastOffset = ScrollState.LastVerticalOffset;
            lastLine = ScrollState.LastVerticalLine;
            changed = UpdateVerticalScroll(position, songLength);
            if (n >= 1) {
                CheckUpdate(changed, lastOffset, lastLine, ScrollState.LastVerticalOffset,
                            ScrollState.LastVerticalLine, n);
                if (UpdateVerticalScroll(position, songLength)) {
                    Fail("a repeated vertical update asks for a repaint");
                }
            }
        }
    }
    return 0;
}
