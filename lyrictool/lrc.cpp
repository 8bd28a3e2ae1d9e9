#include "lyrictool/lrc.h"

namespace {
const unsigned Replacement = 0xFFFD;

bool IsAsciiDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlankUnit(unsigned c) {
    return c == ' ' || c == '\t';
}

// Decodes UTF-8; false on the first broken sequence when `strict`, else U+FFFD for each.
bool DecodeUtf8(const std::string& bytes, size_t from, bool strict, LyricLines* lines) {
    size_t i = from;
    while (i < bytes.size()) {
        unsigned b = static_cast<unsigned char>(bytes[i]);
        int more = b < 0x80             ? 0
                   : (b & 0xE0) == 0xC0 ? 1
                   : (b & 0xF0) == 0xE0 ? 2
                   : (b & 0xF8) == 0xF0 ? 3
                                        : -1;
        unsigned point = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 7);
        bool ok = more >= 0 && i + more < bytes.size();
        for (int k = 1; ok && k <= more; ++k) {
            unsigned c = static_cast<unsigned char>(bytes[i + k]);
            ok = (c & 0xC0) == 0x80;
            point = (point << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are broken too.
        static const unsigned Least[4] = {0, 0x80, 0x800, 0x10000};
        if (ok &&
            (point < Least[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))) {
            ok = false;
        }
        if (!ok) {
            if (strict) {
                return false;
            }
            ++lines->BadSequences;
            lines->Units.push_back(Replacement);
            ++i;
            continue;
        }
        lines->Units.push_back(point);
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

void DecodeUtf16(const std::string& bytes, bool bigEndian, LyricLines* lines) {
    size_t i = 2;
    auto unitAt = [&](size_t at) {
        unsigned a = static_cast<unsigned char>(bytes[at]);
        unsigned b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    while (i + 1 < bytes.size()) {
        unsigned u = unitAt(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            unsigned low = unitAt(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                lines->Units.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            ++lines->BadSequences;
            u = Replacement;
        }
        lines->Units.push_back(u);
    }
    if (i < bytes.size() && bytes[i] != '\0') {
        ++lines->BadSequences; // an odd byte at the end, other than the padding of a zero
        lines->Units.push_back(Replacement);
    }
}

bool HasHighByte(const std::string& bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

void Decode(const std::string& bytes, LyricLines* lines) {
    auto starts = [&](const char* mark, size_t n) { return bytes.compare(0, n, mark, n) == 0; };
    if (bytes.size() >= 3 && starts("\xEF\xBB\xBF", 3)) {
        lines->Encoding = EncodingUtf8Bom;
        DecodeUtf8(bytes, 3, false, lines);
    } else if (bytes.size() >= 2 && starts("\xFF\xFE", 2)) {
        lines->Encoding = EncodingUtf16LE;
        DecodeUtf16(bytes, false, lines);
    } else if (bytes.size() >= 2 && starts("\xFE\xFF", 2)) {
        lines->Encoding = EncodingUtf16BE;
        DecodeUtf16(bytes, true, lines);
    } else if (HasHighByte(bytes) && DecodeUtf8(bytes, 0, true, lines)) {
        // Text of some code page is almost never valid UTF-8 once it holds a byte above 127.
        lines->Encoding = EncodingUtf8;
    } else {
        lines->Encoding = EncodingBytes;
        lines->Units.clear();
        for (char c : bytes) {
            lines->Units.push_back(static_cast<unsigned char>(c));
        }
    }
}

// Up to seven digits at `i` as a number; how many were read. Longer runs are no time field.
int DigitsAt(const std::vector<unsigned>& u, size_t* i, size_t end, long long* value) {
    int digits = 0;
    *value = 0;
    while (*i < end && IsAsciiDigit(u[*i]) && digits < 7) {
        *value = *value * 10 + (u[*i] - '0');
        ++digits;
        ++*i;
    }
    return digits;
}

// A time tag at `at` ('['), or in a word tag ('<'), in every form LRC players read: one or more
// digits of minutes and of seconds, then '.' or ':' and a fraction of one to three digits, or
// nothing. The position behind it, or 0 when none.
size_t TimeTagAt(const std::vector<unsigned>& u, size_t at, size_t end, LrcTimeTag* tag) {
    unsigned close = u[at] == '<' ? '>' : ']';
    size_t i = at + 1;
    long long minutes = 0;
    int minuteDigits = DigitsAt(u, &i, end, &minutes);
    if (minuteDigits == 0 || i >= end || u[i] != ':') {
        return 0;
    }
    ++i;
    long long seconds = 0;
    int secondDigits = DigitsAt(u, &i, end, &seconds);
    if (secondDigits == 0) {
        return 0;
    }
    long long fraction = 0;
    int fractionDigits = 0;
    if (i < end && (u[i] == '.' || u[i] == ':')) {
        ++i;
        fractionDigits = DigitsAt(u, &i, end, &fraction);
        if (fractionDigits == 0 || fractionDigits > 3) {
            return 0;
        }
    }
    if (i >= end || u[i] != close) {
        return 0;
    }
    static const int Scale[4] = {0, 100, 10, 1};
    tag->Time = (minutes * 60 + seconds) * 1000 + fraction * Scale[fractionDigits];
    tag->PluginForm = close == ']' && minuteDigits == 2 && secondDigits == 2 && fractionDigits == 0;
    tag->Minutes = static_cast<int>(minutes);
    return i + 1;
}

// A header tag [name:value] at `at`; the position behind it, or 0.
size_t HeaderTagAt(const std::vector<unsigned>& u, size_t at, size_t end, LrcLine* line) {
    size_t i = at + 1;
    size_t nameBegin = i;
    while (i < end && IsLetter(u[i])) {
        ++i;
    }
    if (i == nameBegin || i >= end || u[i] != ':') {
        return 0;
    }
    size_t nameEnd = i;
    size_t valueBegin = i + 1;
    size_t close = valueBegin;
    while (close < end && u[close] != ']') {
        ++close;
    }
    if (close >= end) {
        return 0;
    }
    static const char Offset[] = "offset";
    bool isOffset = nameEnd - nameBegin == 6;
    for (size_t k = 0; isOffset && k < 6; ++k) {
        unsigned c = u[nameBegin + k] | 0x20;
        isOffset = c == static_cast<unsigned>(Offset[k]);
    }
    if (isOffset) {
        size_t v = valueBegin;
        while (v < close && IsBlankUnit(u[v])) {
            ++v;
        }
        bool negative = v < close && u[v] == '-';
        if (v < close && (u[v] == '-' || u[v] == '+')) {
            ++v;
        }
        long long value = 0;
        int digits = 0;
        while (v < close && IsAsciiDigit(u[v]) && digits < 9) {
            value = value * 10 + (u[v] - '0');
            ++digits;
            ++v;
        }
        if (digits > 0) {
            line->HasOffset = true;
            line->Offset = negative ? -value : value;
        }
    }
    ++line->HeaderTags;
    return close + 1;
}
} // namespace

void ReadLyricLines(const std::string& bytes, LyricLines* lines) {
    lines->Encoding = EncodingBytes;
    lines->Units.clear();
    lines->LineBegin.clear();
    lines->LineEnd.clear();
    lines->LfOnlyEnds = 0;
    lines->FirstLfOnlyLine = 0;
    lines->BadSequences = 0;
    Decode(bytes, lines);
    // Zero characters at the very end are padding that editors and tools leave: the text ends
    // before them.
    while (!lines->Units.empty() && lines->Units.back() == 0) {
        lines->Units.pop_back();
    }
    const std::vector<unsigned>& u = lines->Units;
    size_t begin = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] != '\r' && u[i] != '\n') {
            continue;
        }
        lines->LineBegin.push_back(begin);
        lines->LineEnd.push_back(i);
        if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') {
            ++i;
        } else if (u[i] == '\n') {
            ++lines->LfOnlyEnds;
            if (lines->FirstLfOnlyLine == 0) {
                lines->FirstLfOnlyLine = static_cast<int>(lines->LineBegin.size());
            }
        }
        begin = i + 1;
    }
    if (begin < u.size()) {
        lines->LineBegin.push_back(begin);
        lines->LineEnd.push_back(u.size());
    }
}

void ReadLrcLine(const LyricLines& lines, size_t k, LrcLine* line) {
    const std::vector<unsigned>& u = lines.Units;
    size_t begin = lines.LineBegin[k];
    size_t end = lines.LineEnd[k];
    line->Tags.clear();
    line->HeaderTags = 0;
    line->HasOffset = false;
    line->Offset = 0;
    line->TextBeforeTag = false;
    line->DroppedBegin = line->DroppedEnd = begin;
    line->Text.clear();
    line->WordTags = 0;

    line->Blank = true;
    for (size_t i = begin; i < end; ++i) {
        if (!IsBlankUnit(u[i])) {
            line->Blank = false;
            break;
        }
    }

    // Tags ahead of the text, blanks between them passed over.
    size_t i = begin;
    for (;;) {
        while (i < end && IsBlankUnit(u[i])) {
            ++i;
        }
        if (i >= end || u[i] != '[') {
            break;
        }
        LrcTimeTag tag = {};
        size_t behind = TimeTagAt(u, i, end, &tag);
        if (behind) {
            line->Tags.push_back(tag);
            i = behind;
            continue;
        }
        behind = line->Tags.empty() ? HeaderTagAt(u, i, end, line) : 0;
        if (!behind) {
            break;
        }
        i = behind;
    }

    // A line whose time tag stands behind some text: the plug-in drops that text, and so does
    // the conversion, which keeps what the plug-in showed.
    if (line->Tags.empty()) {
        for (size_t j = i; j < end; ++j) {
            LrcTimeTag tag = {};
            size_t behind = u[j] == '[' ? TimeTagAt(u, j, end, &tag) : 0;
            if (behind) {
                line->TextBeforeTag = true;
                line->DroppedBegin = i;
                line->DroppedEnd = j;
                i = j;
                while (i < end && u[i] == '[' && (behind = TimeTagAt(u, i, end, &tag)) != 0) {
                    line->Tags.push_back(tag);
                    i = behind;
                    while (i < end && IsBlankUnit(u[i])) {
                        ++i;
                    }
                }
                break;
            }
        }
    }

    while (i < end && IsBlankUnit(u[i])) {
        ++i;
    }
    line->TextBegin = i;
    line->TextEnd = end;
    // Word tags come out as they close, so a tag that only forms once an inner one is gone
    // ("<00:13[00:14].00>") goes too: the text has no time tag left, and converts to itself.
    std::vector<unsigned>& text = line->Text;
    for (; i < end; ++i) {
        text.push_back(u[i]);
        if (u[i] != '>' && u[i] != ']') {
            continue;
        }
        size_t open = text.size() - 1;
        const size_t longest = 24; // '[', seven digits each of minutes and seconds, ".xxx", ']'
        while (open > 0 && text.size() - open < longest && text[open] != '[' && text[open] != '<') {
            --open;
        }
        LrcTimeTag tag = {};
        if ((text[open] == '[' || text[open] == '<') &&
            TimeTagAt(text, open, text.size(), &tag) == text.size()) {
            ++line->WordTags;
            text.resize(open);
        }
    }
    // Word tags leave the blanks around them; the ends of the text need none.
    while (!line->Text.empty() && IsBlankUnit(line->Text.back())) {
        line->Text.pop_back();
    }
    if (line->WordTags > 0) {
        size_t lead = 0;
        while (lead < line->Text.size() && IsBlankUnit(line->Text[lead])) {
            ++lead;
        }
        line->Text.erase(line->Text.begin(), line->Text.begin() + static_cast<long>(lead));
    }
}
