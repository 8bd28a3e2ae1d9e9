#include "lyrictool/song_tags.h"
#include <cstdio>
#include <cstring>

namespace {
const size_t Id3v1Size = 128;
const size_t FooterSize = 15; // six digits of size and "LYRICS200"
const size_t MarkerSize = 11; // "LYRICSBEGIN"
const size_t ApeFooterSize = 32;
// A Lyrics3 v1 tag holds at most 5100 bytes of lyric between its two marks.
const size_t MaxLyrics3v1Size = 11 + 5100 + 9;

bool BytesAt(const std::string& s, size_t at, const char* text) {
    size_t n = strlen(text);
    return at + n <= s.size() && s.compare(at, n, text) == 0;
}

bool DigitsAt(const std::string& s, size_t at, size_t n, size_t* value) {
    if (at + n > s.size()) {
        return false;
    }
    size_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[at + i];
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    *value = v;
    return true;
}

unsigned LittleEndian32(const std::string& s, size_t at) {
    unsigned v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    }
    return v;
}

// The Lyrics3 v2 tag ending at `end`; false when none ends there.
bool Lyrics3v2Before(const std::string& song, size_t end, TagRange* range, bool* damaged) {
    if (end < FooterSize || !BytesAt(song, end - 9, "LYRICS200")) {
        return false;
    }
    size_t size = 0;
    size_t footer = end - FooterSize;
    if (!DigitsAt(song, footer, 6, &size) || size > footer || size < MarkerSize ||
        !BytesAt(song, footer - size, "LYRICSBEGIN")) {
        *damaged = true;
        return false;
    }
    *range = TagRange{true, footer - size, end};
    return true;
}

bool ApeBefore(const std::string& song, size_t end, TagRange* range) {
    if (end < ApeFooterSize || !BytesAt(song, end - ApeFooterSize, "APETAGEX")) {
        return false;
    }
    size_t footer = end - ApeFooterSize;
    // The footer's size counts the items and the footer; bit 31 of its flags says a 32-byte
    // header stands in front of the items as well.
    size_t size = LittleEndian32(song, footer + 12);
    bool header = (LittleEndian32(song, footer + 20) & 0x80000000u) != 0;
    size_t whole = size + (header ? ApeFooterSize : 0);
    if (size < ApeFooterSize || whole > end) {
        return false;
    }
    *range = TagRange{true, end - whole, end};
    return true;
}

bool Lyrics3v1Before(const std::string& song, size_t end, TagRange* range) {
    if (end < 20 || !BytesAt(song, end - 9, "LYRICSEND")) {
        return false;
    }
    size_t lowest = end > MaxLyrics3v1Size ? end - MaxLyrics3v1Size : 0;
    for (size_t at = end - 9 - MarkerSize + 1; at-- > lowest;) {
        if (BytesAt(song, at, "LYRICSBEGIN")) {
            *range = TagRange{true, at, end};
            return true;
        }
    }
    return false;
}

std::string Digits(size_t value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, static_cast<unsigned>(value));
    return text;
}

// The song's bytes without the ranges the flags name, in order.
std::string WithoutRanges(const std::string& song, const TagRange* a, const TagRange* b) {
    const TagRange* first = a;
    const TagRange* second = b;
    if (first && second && second->Start < first->Start) {
        const TagRange* held = first;
        first = second;
        second = held;
    }
    std::string out;
    size_t at = 0;
    for (const TagRange* r : {first, second}) {
        if (r && r->Found) {
            out.append(song, at, r->Start - at);
            at = r->End;
        }
    }
    out.append(song, at, std::string::npos);
    return out;
}
} // namespace

void FindSongTags(const std::string& song, SongTags* tags) {
    *tags = SongTags{};
    size_t end = song.size();
    if (end >= Id3v1Size && BytesAt(song, end - Id3v1Size, "TAG")) {
        tags->Id3v1 = TagRange{true, end - Id3v1Size, end};
        end -= Id3v1Size;
    }
    // Each tag is found once; the walk ends at the first bytes that close no known tag.
    for (int step = 0; step < 3; ++step) {
        TagRange range = {};
        if (!tags->Lyrics3v2.Found && Lyrics3v2Before(song, end, &range, &tags->DamagedLyrics3v2)) {
            tags->Lyrics3v2 = range;
        } else if (!tags->Ape.Found && ApeBefore(song, end, &range)) {
            tags->Ape = range;
        } else if (!tags->Lyrics3v1.Found && Lyrics3v1Before(song, end, &range)) {
            tags->Lyrics3v1 = range;
        } else {
            break;
        }
        end = range.Start;
    }
}

bool ReadLyricField(const std::string& song, const SongTags& tags, std::string* lyric) {
    lyric->clear();
    if (!tags.Lyrics3v2.Found) {
        return false;
    }
    size_t at = tags.Lyrics3v2.Start + MarkerSize;
    size_t end = tags.Lyrics3v2.End - FooterSize;
    while (at + 8 <= end) {
        size_t length = 0;
        if (!DigitsAt(song, at + 3, 5, &length) || length > end - at - 8) {
            return false;
        }
        if (BytesAt(song, at, "LYR")) {
            lyric->assign(song, at + 8, length);
            return true;
        }
        at += 8 + length;
    }
    return false;
}

bool WriteLyrics3Tag(const std::string& song, const SongTags& tags, const std::string& lyric,
                     bool removeV1, std::string* result, std::string* why) {
    if (lyric.size() > MaxLyricFieldSize) {
        *why = "the lyric is " + std::to_string(lyric.size()) +
               " bytes, more than the 99999 a Lyrics3 v2 lyric field holds";
        return false;
    }
    if (lyric.find('\0') != std::string::npos) {
        *why = "the lyric holds a zero byte, which a Lyrics3 v2 field cannot hold";
        return false;
    }
    // Byte 255 is kept although the format names only bytes 1 to 254 for field data: it is the
    // Cyrillic letter ya in code page 1251, and the plug-in reads it like any other byte.
    std::string rest = WithoutRanges(song, &tags.Lyrics3v2, removeV1 ? &tags.Lyrics3v1 : nullptr);
    size_t insert = tags.Id3v1.Found ? rest.size() - Id3v1Size : rest.size();
    std::string field = lyric;
    // Readers want more than 20 bytes from the start of the lyric field to the end of the block;
    // blank lines at the end of a lyric change nothing the plug-in shows.
    while (field.size() < 13) {
        field += "\r\n";
    }
    for (;;) {
        // IND first, as the format asks: a lyric field is present, and it carries time stamps.
        std::string block = "LYRICSBEGIN";
        block += "IND" + Digits(2, 5) + "11";
        block += "LYR" + Digits(field.size(), 5) + field;
        std::string tag = block + Digits(block.size(), 6) + "LYRICS200";
        *result = rest.substr(0, insert) + tag + rest.substr(insert);
        // Without an ID3v1 tag, a "TAG" 128 bytes before the end would pass for one, and no
        // reader would find the new tag. Two more bytes of the field, which ends after that
        // place, move it for good: no bytes read "TAG" both there and two bytes before.
        if (tags.Id3v1.Found || result->size() < Id3v1Size ||
            !BytesAt(*result, result->size() - Id3v1Size, "TAG")) {
            break;
        }
        if (field.size() + 2 > MaxLyricFieldSize) {
            *why = "the lyric's bytes would pass for an ID3v1 tag behind it";
            return false;
        }
        field += "\r\n";
    }
    return true;
}

void RemoveLyrics3Tags(const std::string& song, const SongTags& tags, bool removeV1,
                       std::string* result) {
    *result = WithoutRanges(song, &tags.Lyrics3v2, removeV1 ? &tags.Lyrics3v1 : nullptr);
}
