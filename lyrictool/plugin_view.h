// What the plug-in makes of a lyric text: its own parser run over a copy of the text.
#pragma once
#include <string>
#include <vector>
#include "lyrics/timeline.h"

struct PluginView {
    int Result; // the parser's LoadResult
    int Count;  // entries the parse left, beyond MaxLyricEntries when the lyric has too many
    std::vector<LyricEntry> Entries;
};

// Parses `text` as the file loader hands a lyric file to the parser (zero bytes behind it);
// the timeline is left holding the parse.
void ParseWithPlugin(const std::string& text, PluginView* view);
// The timeline as it stands after one of the plug-in's readers ran.
void CopyPluginTimeline(int result, PluginView* view);
// True when the plug-in draws the lyric: loaded, with 1 to MaxLyricEntries entries.
bool PluginShows(const PluginView& view);
// True when both views hold the same result and the same entries.
bool SameView(const PluginView& a, const PluginView& b);
