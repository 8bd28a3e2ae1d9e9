#include "display/scroll.h"

#include "display/drawing.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"

namespace {
// Ribbon positions stay within +-2^30 however long the lines, so the frame's x arithmetic on
// them cannot wrap.
const long long RibbonLimit = 1LL << 30;
} // namespace

int MeasureRibbon() {
    // X(n) is written into the slot after the last entry, so n must leave that slot inside.
    int n = LyricTimeline.Count;
    if (n < 0) {
        n = 0;
    }
    if (n > LyricEntrySlots - 1) {
        n = LyricEntrySlots - 1;
    }
    LyricEntry* entries = LyricTimeline.Entries;
    const char* text = LyricTimeline.Text;
    int widest = 0;
    long long x = 0;
    // The font and its line height may be replaced by the preferences apply meanwhile; the
    // kept composition context already holds the font.
    EnterDrawingLock();
    HDC memory = BackBufferContext();
    long long lineHeight = LineHeight;
    entries[0].XOffset = 0;
    for (int i = 0; i < n; ++i) {
        int width = 0;
        const LyricEntry& entry = entries[i];
        if (memory && text && entry.TextLength > 0 && entry.TextOffset >= 0) {
            SIZE size = {0, 0};
            GetTextExtentPoint32A(memory, text + entry.TextOffset, entry.TextLength, &size);
            width = size.cx;
        }
        x += lineHeight + (width > 0 ? width : 50);
        if (x > RibbonLimit) {
            x = RibbonLimit;
        } else if (x < -RibbonLimit) {
            x = -RibbonLimit; // a negative LineSpace from a hand-edited file
        }
        entries[i + 1].XOffset = static_cast<int>(x);
        if (width > widest) {
            widest = width;
        }
    }
    LeaveDrawingLock();
    return widest;
}
