#include "lyrictool/convert.h"
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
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

namespace {
// One line of the output: one time and the text shown from it, in the output's bytes.
struct TimedText {
    long long Time; // ms from the song's start, the offset applied; 0 or less: before it
    int Line;       // number of the source line
    std::string Text;
    bool Gap;         // a blank line follows it in the source: the plug-in shows an empty line
    long long Second; // the time written
};

// The whole second nearest to `time`; times before half a second are before the first second.
long long NearestSecond(long long time) {
    return time <= 0 ? 0 : (time + 500) / 1000;
}

// The plug-in sorts equal times in an order of its own and lights only the last of them, so the
// output gives each time one line: lines of the very same time become one line (the second, a
// translation as a rule, joined to the first with " / "), and a line whose second an earlier
// line holds moves to the next free second. Both are named in `joined` and `moved`.
void OneLinePerSecond(std::vector<TimedText>* timed, std::vector<int>* joined,
                      std::vector<int>* moved, std::vector<int>* atOne) {
    std::stable_sort(timed->begin(), timed->end(),
                     [](const TimedText& a, const TimedText& b) { return a.Time < b.Time; });
    std::vector<TimedText> kept;
    for (TimedText& t : *timed) {
        TimedText* last = kept.empty() ? nullptr : &kept.back();
        if (!last || last->Time != t.Time || last->Line == t.Line) {
            kept.push_back(t);
            continue;
        }
        if (!t.Text.empty() && t.Text != last->Text) {
            last->Text = last->Text.empty() ? t.Text : last->Text + " / " + t.Text;
            joined->push_back(t.Line);
        }
        last->Gap = last->Gap || t.Gap;
    }
    long long previous = 0;
    for (TimedText& t : kept) {
        t.Second = NearestSecond(t.Time);
        if (t.Second == 0) {
            t.Second = 1; // the plug-in drops [00:00] lines
            atOne->push_back(t.Line);
        }
        if (t.Second <= previous) {
            t.Second = previous + 1;
            moved->push_back(t.Line);
        }
        previous = t.Second;
    }
    timed->swap(kept);
}

// True when the plug-in draws something of the text: it passes over spaces, '*', '#' and '['
// ahead of a line's text.
bool ShowsText(const std::vector<unsigned>& text) {
    for (unsigned u : text) {
        if (u != ' ' && u != '*' && u != '#' && u != '[') {
            return true;
        }
    }
    return false;
}

void SortedUnique(std::vector<int>* numbers) {
    std::sort(numbers->begin(), numbers->end());
    numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
}
} // namespace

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
        wordTags, dropped, untimed, several, reordered, joined, moved;
    std::vector<TimedText> timed;
    // The entries of the last timed line, while a blank line may still give them their gap.
    size_t waiting = std::string::npos;
    for (size_t k = 0; k < count; ++k) {
        int number = static_cast<int>(k) + 1;
        if (HoldsZero(lines.Units, lines.LineBegin[k], lines.LineEnd[k])) {
            zeroLines.push_back(number);
            continue;
        }
        ReadLrcLine(lines, k, &line);
        if (line.HeaderTags > 0) {
            headers.push_back(number);
        }
        if (line.Tags.empty()) {
            if (line.HeaderTags > 0 && line.Text.empty()) {
                continue; // a header line stands outside the lyric
            }
            if (line.Blank) {
                for (size_t i = waiting; i < timed.size(); ++i) {
                    timed[i].Gap = true;
                }
            } else {
                untimed.push_back(number); // shown by no player, and so not written
            }
            waiting = std::string::npos;
            continue;
        }

        bool late = false;
        bool changed = false;
        std::vector<long long> seconds;
        size_t first = timed.size();
        int replaced = 0;
        std::string text;
        if (!EncodeUnits(lines, line.Text, options, &replaced, &text)) {
            unmappable.push_back(number);
        }
        if (replaced) {
            replacedLines.push_back(number);
            result->Replaced += replaced;
        }
        for (const LrcTimeTag& tag : line.Tags) {
            long long t = tag.Time - offset;
            long long s = NearestSecond(t);
            if (tag.Minutes > 99 || s * 1000 > LatestTagTime) {
                late = true;
                continue;
            }
            changed = changed || !tag.PluginForm || offset != 0;
            // Tags of one line within one second are one time of it.
            if (std::find(seconds.begin(), seconds.end(), s) == seconds.end()) {
                seconds.push_back(s);
                timed.push_back(TimedText{t, number, text, false, 0});
            }
        }
        if (late) {
            lateLines.push_back(number);
        }
        if (changed) {
            rounded.push_back(number);
        }
        if (seconds.size() > 1) {
            several.push_back(number);
        }
        if (line.WordTags > 0) {
            wordTags.push_back(number);
        }
        if (line.TextBeforeTag) {
            dropped.push_back(number);
        }
        waiting = text.empty() ? std::string::npos : first;
    }
    // The end of the text gives the last timed line its gap, as a blank line would.
    for (size_t i = waiting; i < timed.size(); ++i) {
        timed[i].Gap = true;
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
    if (!unmappable.empty()) {
        result->Reason = LineNumbers(unmappable) +
                         ": characters that the chosen charset cannot hold (pick the charset "
                         "of the lyric's language, or --replace to write them as '?')";
        return;
    }

    for (size_t i = 1; i < timed.size(); ++i) {
        if (timed[i].Time < timed[i - 1].Time) {
            reordered.push_back(timed[i].Line);
        }
    }
    OneLinePerSecond(&timed, &joined, &moved, &movedToOne);
    for (const TimedText& t : timed) {
        if (t.Second * 1000 > LatestTagTime) {
            lateLines.push_back(t.Line);
        }
    }
    if (!lateLines.empty()) {
        SortedUnique(&lateLines);
        result->Reason =
            LineNumbers(lateLines) + ": times past 99 minutes, which no [mm:ss] tag can hold";
        return;
    }

    std::string out;
    for (size_t i = 0; i < timed.size(); ++i) {
        const TimedText& t = timed[i];
        out += TimeTag(t.Second) + t.Text + "\r\n";
        // A blank line gives the plug-in's gap; behind the last line the end of the text does,
        // except for a lyric of one line: the plug-in wants two entries, and the gap is the
        // second.
        bool last = i + 1 == timed.size();
        if (!t.Text.empty() && (last ? timed.size() == 1 : t.Gap)) {
            out += "\r\n";
        }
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
    SortedUnique(&reordered);
    SortedUnique(&moved);
    SortedUnique(&movedToOne);
    SortedUnique(&joined);
    SortedUnique(&headers);
    AddFinding(&result->Notes, rounded, "time tags rounded to the nearest second");
    AddFinding(&result->Notes, movedToOne, "times before the first second moved to [00:01]");
    AddFinding(&result->Notes, several, "written once for each of their times");
    AddFinding(&result->Notes, reordered, "put in time order");
    AddFinding(&result->Notes, joined,
               "at the very time of the line before, joined to it with \" / \" (the plug-in "
               "shows one line at a time)");
    AddFinding(&result->Notes, moved,
               "moved to the next free second, behind the line that holds their second (the "
               "plug-in lights one line per second)");
    AddFinding(&result->Notes, headers, "header tags removed");
    AddFinding(&result->Notes, wordTags, "word tags removed");
    AddFinding(&result->Notes, dropped, "text before the first time tag dropped");
    AddFinding(&result->Notes, untimed, "text without a time tag left out: no player shows it");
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

namespace {
// Where each line of `bytes` begins, lines ended by CR LF, CR or LF as ReadLyricLines ends them.
// For text of a code page or UTF-8 these are the lines ReadLyricLines numbers: line ends are
// single bytes there.
std::vector<size_t> LineStarts(const std::string& bytes) {
    std::vector<size_t> starts(1, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        } else if (bytes[i] != '\r' && bytes[i] != '\n') {
            continue;
        }
        starts.push_back(i + 1);
    }
    return starts;
}

// The plug-in's timeline against the timed lines the text holds, as (second, line) pairs: the
// lines it never shows at one of their seconds, and the lines that share a second with another
// line, which its sort may put out of order and of which it lights only the last.
void CompareWithPlugin(const std::string& bytes, std::vector<std::pair<long long, int>> expected,
                       std::vector<std::string>* findings) {
    PluginView view;
    ParseWithPlugin(bytes, &view);
    if (!PluginShows(view)) {
        return; // the verdict says so; every line is lost alike
    }
    std::vector<size_t> starts = LineStarts(bytes);
    std::vector<std::pair<long long, int>> shown;
    std::vector<int> shared;
    for (int i = 0; i < view.Count; ++i) {
        const LyricEntry& e = view.Entries[i];
        if (e.StartTime == 0) {
            continue;
        }
        // An entry without text has no place in the text; 0 stands for it.
        int number = 0;
        if (e.TextLength > 0) {
            number = static_cast<int>(
                std::upper_bound(starts.begin(), starts.end(), static_cast<size_t>(e.TextOffset)) -
                starts.begin());
            shown.push_back(std::make_pair(static_cast<long long>(e.StartTime / 1000), number));
        }
        // Equal times stand together in the sorted table, gap entries behind them.
        for (int j = i + 1; j < view.Count && view.Entries[j].StartTime == e.StartTime; ++j) {
            const LyricEntry& other = view.Entries[j];
            int otherNumber =
                other.TextLength > 0
                    ? static_cast<int>(std::upper_bound(starts.begin(), starts.end(),
                                                        static_cast<size_t>(other.TextOffset)) -
                                       starts.begin())
                    : 0;
            if (otherNumber != number) {
                for (int n : {number, otherNumber}) {
                    if (n > 0) {
                        shared.push_back(n);
                    }
                }
            }
        }
    }
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<long long, int>> missing;
    std::set_difference(expected.begin(), expected.end(), shown.begin(), shown.end(),
                        std::back_inserter(missing));
    std::vector<int> lost;
    for (const auto& m : missing) {
        lost.push_back(m.second);
    }
    SortedUnique(&lost);
    SortedUnique(&shared);
    AddFinding(findings, lost,
               "timed lines that the plug-in does not show at their time, or not at all");
    AddFinding(findings, shared,
               "lines at one second with another line: the plug-in may show them out of order, "
               "and lights only the last of them");
}
} // namespace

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
    // Each timed line with text at each second of its times; [00:00] counts only as a line's
    // only time, since the plug-in keeps the line's other times.
    std::vector<std::pair<long long, int>> expected;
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
        if (ShowsText(line.Text) && !line.Tags.empty()) {
            size_t first = expected.size();
            for (const LrcTimeTag& tag : line.Tags) {
                std::pair<long long, int> at(NearestSecond(tag.Time), number);
                if (at.first > 0 && std::find(expected.begin() + static_cast<long>(first),
                                              expected.end(), at) == expected.end()) {
                    expected.push_back(at);
                }
            }
            if (expected.size() == first) {
                expected.push_back(std::make_pair(0LL, number));
            }
        }
    }
    AddFinding(findings, otherForm,
               "time tags with hundredths or one-digit minutes or seconds ([00:12.34], [0:12], "
               "[00:5]), which the plug-in does not read: only [mm:ss] counts");
    AddFinding(findings, zero, "[00:00] is the line's only time, and the plug-in drops the line");
    AddFinding(findings, before, "text before the line's first time tag, which the plug-in drops");
    AddFinding(findings, tooMany, "more than 63 tags ahead of one line: the plug-in keeps 63");
    AddFinding(findings, late, "times past 99 minutes, which no [mm:ss] tag can hold");
    AddFinding(findings, headers,
               "header tags ([ar:], [ti:], [offset:]), which the plug-in ignores; an offset is "
               "not applied");
    AddFinding(findings, words, "word tags (<mm:ss.xx>), which the plug-in shows as text");
    if (bytes.size() <= MaxLyricFileSize) {
        CompareWithPlugin(bytes, expected, findings);
    }
}
