#include "lyrics/timeline.h"

LyricTimelineRecord LyricTimeline;
char StatusText[StatusTextSize];

void ReleaseLyricText() {
    if (LyricTimeline.Text) {
        GlobalFree(LyricTimeline.Text);
        LyricTimeline.Text = nullptr;
    }
}
