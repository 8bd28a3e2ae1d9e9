// The process-wide records the display code reads, set up and put back by the display tests.
#pragma once
#include <string>
#include <vector>

#include "display/scroll.h"
#include "lyrics/timeline.h"
#include "plugin/state.h"
#include "settings/settings.h"

// One entry per line, in order; an empty line makes a gap entry (time 0). Timed entries get
// 1000 ms times, rising. The text lives until the next call; XOffsets are left at 0.
void UseLyricLines(const std::vector<std::string>& lines);
void UseXOffsets(const std::vector<int>& offsets);

// Everything a display test may change; Restore puts it back as Save found it.
struct SavedRecords {
    SettingsRecord settings;
    DisplayStateRecord display;
    LyricTimelineRecord timeline;
    ScrollStateRecord scroll;
    int lineHeight;
    char status[StatusTextSize];
};
void SaveRecords(SavedRecords* saved);
void RestoreRecords(const SavedRecords& saved);
