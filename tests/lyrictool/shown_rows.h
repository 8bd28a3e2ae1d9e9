// What the plug-in shows of a parsed lyric, for the lyric tool's tests: one row per entry of the
// timeline it holds, "mm:ss text|", or "gap|".
#pragma once
#include "lyrictool/plugin_view.h"
#include "lyrics/timeline.h"
#include <cstdio>
#include <string>

inline std::string Shown(const PluginView& view) {
    std::string rows;
    for (int i = 0; i < view.Count; ++i) {
        const LyricEntry& e = view.Entries[i];
        if (e.StartTime == 0) {
            rows += "gap|";
            continue;
        }
        char time[16];
        snprintf(time, sizeof time, "%02d:%02d ", e.StartTime / 60000, e.StartTime / 1000 % 60);
        rows += time + std::string(LyricTimeline.Text + e.TextOffset, e.TextLength) + "|";
    }
    return rows;
}
