#include "lyrictool/convert.h"
#include <cstdio>
#include "lyrics/locator.h"
#include "lyrictool/codepage.h"
#include "lyrictool/lrc.h"

namespace {
std::string Format(const char* format, long long a, long long b = 0) {
    char text[160];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

void AddFinding(std::vector<std::string>* out, const std::vector<int>& lines, const char* what) {
    if (!lines.empty()) {
        out->push_back(LineNumbers(lines) + ": " + what);
    }
}

std::string TimeTag(long long seconds) {
    char text[16];
    snprintf(text, sizeof text, "[%02lld:%02lld]", seconds / 60, seconds % 60);
    return text;
}

// The line's units in the output form: bytes as they stand, or the code page's bytes.
bool EncodeUnits(const LyricLines& lines, const std::vector<unsigned>& units,
                 const ConvertOptions& options, int* replaced, std::string* out) {
    if (lines.Encoding == EncodingBytes) {
        for (unsigned u : units) {
            out->push_back(static_cast<char>(u));
        }
        return true;
    }
    std::string bytes;
    if (EncodeInCodePage(options.CodePage, units.data(), units.size(), false, &bytes)) {
        out->append(bytes);
        return true;
    }
    if (!options.Replace) {
        return false;
    }
    // Counted one by one: the line as a whole only says that something was lost.
    std::string one;
    for (unsigned u : units) {
        one.clear();
        *replaced += EncodeInCodePage(options.CodePage, &u, 1, false, &one) ? 0 : 1;
    }
    return EncodeInCodePage(options.CodePage, units.data(), units.size(), true, out);
}

bool HoldsZero(const std::vector<unsigned>& units, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (units[i] == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

std::string LineNumbers(const std::vector<int>& numbers) {
    const size_t shown = 10;
    std::string text = numbers.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < numbers.size() && i < shown; ++i) {
        text += (i ? ", " : "") + std::to_string(numbers[i]);
    }
    if (numbers.size() > shown) {
        text += " and " + std::to_string(numbers.size() - shown) + " more";
    }
    return text;
}

void ConvertLyric(const std::string& input, const ConvertOptions& options, ConvertResult* result) {
    result->Ok = false;
    result->Output.clear();
    result->Reason.clear();
    result->Notes.clear();
    result->Replaced = 0;
    result->View = PluginView{};

    LyricLines lines;
    ReadLyricLines(input, &lines);
    const size_t count = lines.LineBegin.size();
    LrcLine line;

    // The first [offset:] header moves every time tag of the file.
    long long offset = 0;
    for (size_t k = 0; k < count; ++k) {
        ReadLrcLine(lines, k, &line);
        if (line.HasOffset) {
            offset = line.Offset;
            break;
        }
    }

    std::vector<int> zeroLines, lateLines, unmappable, replacedLines, rounded, movedToOne, headers,
        wordTags, dropped, split;
    std::string out;
    for (size_t k = 0; k < count; ++k) {
        int number = static_cast<int>(k) + 1;
        if (HoldsZero(lines.Units, lines.LineBegin[k], lines.LineEnd[k])) {
            zeroLines.push_back(number);
            continue;
        }
        ReadLrcLine(lines, k, &line);
        int replaced = 0;
        if (line.Tags.empty()) {
            if (line.HeaderTags > 0 && line.Text.empty()) {
                headers.push_back(number);
                continue;
            }
            if (line.HeaderTags > 0) {
                headers.push_back(number);
            }
            // Blank lines are the plug-in's gaps, untimed lines its gap breakers: both stay.
            std::vector<unsigned> text =
                line.HeaderTags > 0
                    ? line.Text
                    : std::vector<unsigned>(
                          lines.Units.begin() + static_cast<long>(lines.LineBegin[k]),
                          lines.Units.begin() + static_cast<long>(lines.LineEnd[k]));
            if (line.Blank) {
                text.clear();
            }
            if (!EncodeUnits(lines, text, options, &replaced, &out)) {
                unmappable.push_back(number);
            }
            out += "\r\n";
            if (replaced) {
                replacedLines.push_back(number);
                result->Replaced += replaced;
            }
            continue;
        }

        // Whole seconds, nearest first; a tag the offset moves before the song's start begins at
        // the first second, since the plug-in drops [00:00] lines.
        std::vector<long long> seconds;
        bool late = false;
        bool changed = false;
        bool atOne = false;
        for (const LrcTimeTag& tag : line.Tags) {
            long long t = tag.Time - offset;
            long long s = t <= 0 ? 0 : (t + 500) / 1000;
            if (tag.Minutes > 99 || s * 1000 > LatestTagTime) {
                late = true;
                continue;
            }
            if (s == 0) {
                s = 1;
                atOne = true;
            }
            if (!tag.PluginForm || offset != 0) {
                changed = true;
            }
            bool seen = false;
            for (long long held : seconds) {
                seen = seen || held == s;
            }
            if (!seen) {
                seconds.push_back(s);
            }
        }
        if (late) {
            lateLines.push_back(number);
            continue;
        }
        if (changed) {
            rounded.push_back(number);
        }
        if (atOne) {
            movedToOne.push_back(number);
        }
        if (line.HeaderTags > 0) {
            headers.push_back(number);
        }
        if (line.WordTags > 0) {
            wordTags.push_back(number);
        }
        if (line.TextBeforeTag) {
            dropped.push_back(number);
        }
        std::string text;
        if (!EncodeUnits(lines, line.Text, options, &replaced, &text)) {
            unmappable.push_back(number);
        }
        if (replaced) {
            replacedLines.push_back(number);
            result->Replaced += replaced;
        }
        if (seconds.size() > static_cast<size_t>(MaxTagsPerLine)) {
            split.push_back(number);
        }
        for (size_t first = 0; first < seconds.size(); first += MaxTagsPerLine) {
            for (size_t i = first; i < seconds.size() && i < first + MaxTagsPerLine; ++i) {
                out += TimeTag(seconds[i]);
            }
            out += text + "\r\n";
        }
    }

    if (lines.Encoding == EncodingBytes && !zeroLines.empty()) {
        result->Reason = LineNumbers(zeroLines) +
                         ": zero bytes (UTF-16 text without a byte-order mark?); save it as "
                         "UTF-8 or UTF-16 with a byte-order mark and convert again";
        return;
    }
    if (!zeroLines.empty()) {
        result->Reason =
            LineNumbers(zeroLines) + ": zero characters, which would end the line early";
        return;
    }
    if (!lateLines.empty()) {
        result->Reason =
            LineNumbers(lateLines) + ": times past 99 minutes, which no [mm:ss] tag can hold";
        return;
    }
    if (!unmappable.empty()) {
        result->Reason = LineNumbers(unmappable) +
                         ": characters that the chosen charset cannot hold (pick the charset "
                         "of the lyric's language, or --replace to write them as '?')";
        return;
    }

    if (lines.Encoding == EncodingUtf8 || lines.Encoding == EncodingUtf8Bom) {
        result->Notes.push_back("UTF-8 text written in the charset's code page");
    } else if (lines.Encoding == EncodingUtf16LE || lines.Encoding == EncodingUtf16BE) {
        result->Notes.push_back("UTF-16 text written in the charset's code page");
    }
    if (lines.BadSequences > 0) {
        result->Notes.push_back(
            Format("%lld broken character sequences read as '?'", lines.BadSequences));
    }
    if (lines.LfOnlyEnds > 0) {
        result->Notes.push_back("line ends made CR LF");
    }
    if (offset != 0) {
        result->Notes.push_back(Format("[offset:%lld] applied", offset));
    }
    AddFinding(&result->Notes, rounded, "time tags rounded to the nearest second");
    AddFinding(&result->Notes, movedToOne, "times before the first second moved to [00:01]");
    AddFinding(&result->Notes, headers, "header tags removed");
    AddFinding(&result->Notes, wordTags, "word tags removed");
    AddFinding(&result->Notes, dropped, "text before the first time tag dropped");
    AddFinding(&result->Notes, split, "more than 63 tags: the line is written more than once");
    AddFinding(&result->Notes, replacedLines, "characters the charset cannot hold written as '?'");

    if (out.size() > MaxLyricFileSize) {
        result->Reason = Format("the converted lyric is %lld bytes, more than the %lld the "
                                "plug-in reads",
                                static_cast<long long>(out.size()), MaxLyricFileSize);
        return;
    }
    ParseWithPlugin(out, &result->View);
    if (result->View.Result != Loaded) {
        result->Reason = "no line with a time tag and its text remains: the plug-in needs at "
                         "least one timed line";
        return;
    }
    if (result->View.Count > MaxLyricEntries) {
        result->Reason = Format("%lld entries or more, but the plug-in draws a lyric of at most "
                                "%lld and shows nothing at all beyond",
                                result->View.Count, MaxLyricEntries);
        return;
    }
    result->Output = out;
    result->Ok = true;
}

void DiagnoseLyric(const std::string& bytes, std::vector<std::string>* findings) {
    findings->clear();
    if (bytes.size() > MaxLyricFileSize) {
        findings->push_back(Format("the file is %lld bytes, above the %lld the plug-in reads: it "
                                   "is refused unread",
                                   static_cast<long long>(bytes.size()), MaxLyricFileSize));
    }
    LyricLines lines;
    ReadLyricLines(bytes, &lines);
    switch (lines.Encoding) {
    case EncodingUtf8:
    case EncodingUtf8Bom:
        findings->push_back("UTF-8 text: the plug-in draws bytes in the charset of its language "
                            "setting, so letters beyond ASCII come out garbled");
        break;
    case EncodingUtf16LE:
    case EncodingUtf16BE:
        findings->push_back("UTF-16 text: the plug-in reads a zero byte beside every letter and "
                            "finds no time tag in it");
        break;
    default:
        break;
    }
    if (lines.LfOnlyEnds > 0) {
        findings->push_back(Format("%lld lines end with LF alone (the first is line %lld): the "
                                   "plug-in ends lines only at CR, so they run together",
                                   lines.LfOnlyEnds, lines.FirstLfOnlyLine));
    }

    std::vector<int> otherForm, zero, before, tooMany, headers, words, late;
    LrcLine line;
    for (size_t k = 0; k < lines.LineBegin.size(); ++k) {
        int number = static_cast<int>(k) + 1;
        ReadLrcLine(lines, k, &line);
        int pluginTags = 0;
        int nonZero = 0;
        bool other = false;
        bool lateTag = false;
        for (const LrcTimeTag& tag : line.Tags) {
            if (tag.PluginForm) {
                ++pluginTags;
                nonZero += tag.Time != 0 ? 1 : 0;
            } else {
                other = true;
            }
            lateTag = lateTag || tag.Minutes > 99;
        }
        if (lateTag) {
            late.push_back(number);
        }
        if (other) {
            otherForm.push_back(number);
        }
        if (pluginTags > 0 && nonZero == 0 && !line.Text.empty()) {
            zero.push_back(number);
        }
        if (line.TextBeforeTag) {
            before.push_back(number);
        }
        if (nonZero > MaxTagsPerLine) {
            tooMany.push_back(number);
        }
        if (line.HeaderTags > 0) {
            headers.push_back(number);
        }
        if (line.WordTags > 0) {
            words.push_back(number);
        }
    }
    AddFinding(findings, otherForm,
               "time tags with hundredths or one-digit minutes ([00:12.34], [0:12]), which the "
               "plug-in does not read: only [mm:ss] counts");
    AddFinding(findings, zero, "[00:00] is the line's only time, and the plug-in drops the line");
    AddFinding(findings, before, "text before the line's first time tag, which the plug-in drops");
    AddFinding(findings, tooMany, "more than 63 tags ahead of one line: the plug-in keeps 63");
    AddFinding(findings, late, "times past 99 minutes, which no [mm:ss] tag can hold");
    AddFinding(findings, headers,
               "header tags ([ar:], [ti:], [offset:]), which the plug-in ignores; an offset is "
               "not applied");
    AddFinding(findings, words, "word tags (<mm:ss.xx>), which the plug-in shows as text");
}
