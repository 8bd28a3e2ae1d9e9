/*
 * Parses a copy of a text into the one shared LyricTimeline, which the next parse overwrites, and
 * copies the outcome into a PluginView so that two parses can be compared.
 */
#include "lyrictool/plugin_view.h"
#include <cstring>
#include "lyrics/time_tags.h"

void CopyPluginTimeline(int result, PluginView* view) {
    view->Result = result;
    view->Count = LyricTimeline.Count;
    // Only the copy is clamped to the array's slots: with Count at LyricEntrySlots + 5,
    // LyricEntrySlots entries are copied while view->Count keeps the full number for PluginShows
    // to judge.
    int kept = LyricTimeline.Count < 0                 ? 0
               : LyricTimeline.Count > LyricEntrySlots ? LyricEntrySlots
                                                       : LyricTimeline.Count;
    view->Entries.assign(LyricTimeline.Entries, LyricTimeline.Entries + kept);
}

void ParseWithPlugin(const std::string& text, PluginView* view) {
    ReleaseLyricText();
    LyricTimeline.Count = 0;
    // The file loader's block: the text and 16 zero bytes behind it.
    LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, text.size() + 16));
    if (!LyricTimeline.Text) {
        view->Result = NoMemory;
        view->Count = 0;
        view->Entries.clear();
        return;
    }
    if (!text.empty()) {
        memcpy(LyricTimeline.Text, text.data(), text.size());
    }
    CopyPluginTimeline(ParseTimeTags(static_cast<int>(text.size())), view);
}

bool PluginShows(const PluginView& view) {
    return view.Result == Loaded && view.Count >= 1 && view.Count <= MaxLyricEntries;
}

bool SameView(const PluginView& a, const PluginView& b) {
    if (a.Result != b.Result || a.Count != b.Count || a.Entries.size() != b.Entries.size()) {
        return false;
    }
    for (size_t i = 0; i < a.Entries.size(); ++i) {
        const LyricEntry& x = a.Entries[i];
        const LyricEntry& y = b.Entries[i];
        // Offsets are compared, not the words they point at, so two texts with different words of
        // equal length can give the same view.
        if (x.StartTime != y.StartTime || x.TextOffset != y.TextOffset ||
            x.TextLength != y.TextLength) {
            return false;
        }
    }
    return true;
}
