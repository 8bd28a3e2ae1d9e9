/*
 * Converts a lyric and lets the result take its place only after the plug-in's own parser has read
 * it back as predicted. ConvertBeside first looks for a lyric that already shows, then converts,
 * stores the predicted timeline in Expected and hands LyricFileLoads to WriteFileSafely as the
 * check. Expected is a global because the checks receive only a path and `why`, so one write must
 * finish before the next sets it.
 */
#include "lyrictool/conversion.h"
#include "lyrics/locator.h"
#include "lyrics/lyrics3.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include <vector>
#include "lyrictool/song_tags.h"

PluginView Expected;

namespace {
// The plug-in's readers open ANSI names only. A file no ANSI or short name reaches (a folder
// named in another script on a volume without short names) is read here instead, and what the
// plug-in's reader would hand its parser goes to that parser.
void LoadWithPlugin(const std::string& path, PluginView* view) {
    std::string ansi, bytes, why;
    if (PluginPath(path, &ansi)) {
        CopyPluginTimeline(LoadLyricFile(ansi.c_str()), view);
    } else if (ReadWholeFile(path, MaxLyricFileSize, &bytes, &why)) {
        ParseWithPlugin(bytes, view);
    } else {
        *view = PluginView{NotFound, 0, {}};
    }
}

void ReadTagWithPlugin(const std::string& path, PluginView* view) {
    std::string ansi, song, field, why;
    if (PluginPath(path, &ansi)) {
        CopyPluginTimeline(ReadLyrics3Tag(ansi.c_str()), view);
        return;
    }
    *view = PluginView{Unreadable, 0, {}};
    // The view stays Unreadable when the song cannot be read or holds no lyric field; only a field
    // that was found reaches the parser.
    SongTags tags;
    if (ReadWholeFile(path, MaxReadSong, &song, &why)) {
        FindSongTags(song, &tags);
        if (ReadLyricField(song, tags, &field)) {
            ParseWithPlugin(field, view);
        }
    }
}
} // namespace

bool LyricFileLoads(const std::string& temporary, std::string* why) {
    PluginView view;
    LoadWithPlugin(temporary, &view);
    // Both tests are needed: a view that shows nothing could still equal an Expected that shows
    // nothing.
    if (!PluginShows(view) || !SameView(view, Expected)) {
        *why = "the written file does not load in the plug-in as converted; nothing was changed";
        return false;
    }
    return true;
}

bool TagLoads(const std::string& temporary, std::string* why) {
    PluginView view;
    ReadTagWithPlugin(temporary, &view);
    if (!PluginShows(view) || !SameView(view, Expected)) {
        *why = "the plug-in's tag reader does not read the new tag back as written; the song "
               "was not changed";
        return false;
    }
    return true;
}

bool ReadAndConvert(const std::string& path, const ConvertOptions& options, ConvertResult* result,
                    std::string* why) {
    std::string bytes;
    // The plug-in's own size limit is not applied to the source here; ConvertLyric measures the
    // converted output against it, and UTF-16 text, for one, can shrink on the way.
    if (!ReadWholeFile(path, MaxReadLyric, &bytes, why)) {
        return false;
    }
    ConvertLyric(bytes, options, result);
    if (!result->Ok) {
        *why = "cannot convert " + path + ": " + result->Reason;
        return false;
    }
    return true;
}

void SayNotes(const ConvertResult& result) {
    for (const std::string& note : result.Notes) {
        Say("  - " + note);
    }
}

BesideOutcome ConvertBeside(const std::string& lrc, const ConvertOptions& options,
                            std::string* what) {
    std::string txt = WithExtension(lrc, ".txt");
    PluginView view;
    if (FileExists(txt)) {
        // An existing .txt settles the outcome either way, so the conversion below runs only when
        // none was found.
        LoadWithPlugin(txt, &view);
        if (PluginShows(view)) {
            *what = "already fine: the plug-in shows " + txt + ", which it reads first";
            return BesideFine;
        }
        *what = txt + " exists and does not show, and the plug-in reads it before the .lrc; "
                      "it was left alone (convert it on its own, or remove it)";
        return BesideFailed;
    }
    // Fine as it stands only when the plug-in shows every line the file holds, as check says.
    LoadWithPlugin(lrc, &view);
    std::string bytes, unread;
    std::vector<std::string> findings;
    // A lyric can show and still lose lines: one [00:12.34] line among [mm:ss] lines gives a
    // finding, and the file is converted. If this read fails, `unread` is ignored, and
    // ReadAndConvert below tries again and reports the reason.
    if (PluginShows(view) && ReadWholeFile(lrc, MaxReadLyric, &bytes, &unread)) {
        DiagnoseLyric(bytes, &findings);
        if (findings.empty()) {
            *what = "already fine: the plug-in shows it as it stands";
            return BesideFine;
        }
    }
    ConvertResult result;
    if (!ReadAndConvert(lrc, options, &result, what)) {
        return BesideFailed;
    }
    // Must come before the write, or the check would compare with the timeline of an earlier file.
    // The view was parsed from the very bytes in result.Output, so a faithful copy reads back the
    // same.
    Expected = result.View;
    if (!WriteFileSafely(txt, result.Output, false, LyricFileLoads, what)) {
        return BesideFailed;
    }
    *what = "converted: wrote " + txt + " (" + std::to_string(result.View.Count) + " entries)";
    return BesideConverted;
}
