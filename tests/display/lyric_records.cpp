/*
 * Fills the global lyric records from plain lines and copies the global display state out and
 * back. The timeline points into lyricText, so that string has to outlive the call.
 */
#include "lyric_records.h"

#include <cstring>

namespace {
std::string lyricText;
} // namespace

void UseLyricLines(const std::vector<std::string>& lines) {
    lyricText.clear();
    for (const std::string& line : lines) {
        lyricText += line;
    }
    // Taken only after the last append, since growing the string can move its characters.
    LyricTimeline.Text = lyricText.empty() ? nullptr : &lyricText[0];
    LyricTimeline.Count = static_cast<int>(lines.size());
    int offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        int length = static_cast<int>(lines[i].size());
        int time = length ? 1000 * static_cast<int>(i + 1) : 0;
        // Offsets count into the joined text: "ab", "", "c" start at 0, 2 and 2.
        LyricTimeline.Entries[i] = LyricEntry{time, offset, length, 0};
        offset += length;
    }
}

void UseXOffsets(const std::vector<int>& offsets) {
    for (size_t i = 0; i < offsets.size(); ++i) {
        LyricTimeline.Entries[i].XOffset = offsets[i];
    }
}

void SaveRecords(SavedRecords* saved) {
    saved->settings = Settings;
    saved->display = DisplayState;
    // Copies the Text pointer, not the characters it points to.
    saved->timeline = LyricTimeline;
    saved->scroll = ScrollState;
    saved->lineHeight = LineHeight;
    memcpy(saved->status, StatusText, sizeof saved->status);
}

void RestoreRecords(const SavedRecords& saved) {
    Settings = saved.settings;
    DisplayState = saved.display;
    LyricTimeline = saved.timeline;
    ScrollState = saved.scroll;
    LineHeight = saved.lineHeight;
    memcpy(StatusText, saved.status, sizeof StatusText);
}
