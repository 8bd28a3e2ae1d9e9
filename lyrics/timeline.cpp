#include "lyrics/timeline.h"

LyricTimelineRecord LyricTimeline;
char StatusText[StatusTextSize];

void ReleaseLyricText() {
    // The count goes first: nothing may take an entry for one of a block being released.
    LyricTimeline.Count = 0;
    if (LyricTimeline.Text) {
        GlobalFree(LyricTimeline.Text);
        LyricTimeline.Text = nullptr;
    }
}

char* ReplaceLyricText(DWORD bytes) {
    ReleaseLyricText();
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, bytes));
    return LyricTimeline.Text;
}
