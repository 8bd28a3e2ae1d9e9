#include "lyrictool/song_tags.h"
#include <cstdio>
#include <cstring>
#include <algorithm>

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

// The song's bytes without the ranges found among `ranges` (which do not overlap), in order.
std::string WithoutRanges(const std::string& song, std::vector<TagRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const TagRange& a, const TagRange& b) { return a.Start < b.Start; });
    std::string out;
    size_t at = 0;
    for (const TagRange& r : ranges) {
        if (r.Found) {
            out.append(song, at, r.Start - at);
            at = r.End;
        }
    }
    out.append(song, at, std::string::npos);
    return out;
}

// The Lyrics3 tags the writer and strip remove: the v2 tag, and the v1 tag when asked.
std::vector<TagRange> Lyrics3Ranges(const SongTags& tags, bool removeV1) {
    std::vector<TagRange> ranges(1, tags.Lyrics3v2);
    if (removeV1) {
        ranges.push_back(tags.Lyrics3v1);
    }
    return ranges;
}

// ID3v1 fields: "TAG", title, artist, album (30 bytes each), year (4), comment (28, a zero and
// the track number), genre.
const size_t TitleAt = 3, ArtistAt = 33, AlbumAt = 63, CommentAt = 97, GenreAt = 127,
             TextFieldSize = 30;
const unsigned char NoGenre = 255;

// The mark in the comment of an ID3v1 tag the writer added: the program's name and a check of
// every other byte of the tag, so that a tag changed since by another program is not taken for
// it.
std::string AddedMark(const std::string& id3v1) {
    unsigned hash = 2166136261u; // FNV-1a
    for (size_t i = TitleAt; i < Id3v1Size; ++i) {
        if (i < CommentAt || i == GenreAt) {
            hash = (hash ^ static_cast<unsigned char>(id3v1[i])) * 16777619u;
        }
    }
    char mark[32];
    snprintf(mark, sizeof mark, "sorivel-lyrics %08X", hash);
    std::string comment(mark);
    comment.resize(TextFieldSize, '\0'); // the zero before the track byte, and track 0
    return comment;
}

// A UTF-8 name in ISO 8859-1, at most 30 bytes; empty when a character has no place there.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((b & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return "";
        }
    }
    return out.substr(0, TextFieldSize);
}

std::string NewId3v1(const SongTitles& titles) {
    std::string tag = "TAG" + std::string(Id3v1Size - 3, '\0');
    std::string title = Latin1(titles.Title);
    // The tag ends the file, and readers look for "TAG" 124 to 128 bytes from the end: a title
    // that would put one more there is left out.
    if (title.find("TAG") < 2) {
        title.clear();
    }
    tag.replace(TitleAt, title.size(), title);
    std::string artist = Latin1(titles.Artist);
    tag.replace(ArtistAt, artist.size(), artist);
    std::string album = Latin1(titles.Album);
    tag.replace(AlbumAt, album.size(), album);
    tag[GenreAt] = static_cast<char>(NoGenre);
    tag.replace(CommentAt, TextFieldSize, AddedMark(tag));
    return tag;
}

// IND's flags: a lyric field is present, and it carries time stamps. Flags that follow are kept;
// data other than flags is not, since the plug-in takes an "LYR" anywhere for its field.
std::string UpdatedIndicator(const std::string& old) {
    std::string flags = old.find_first_not_of("01") == std::string::npos ? old : std::string();
    if (flags.size() < 2) {
        flags.resize(2, '0');
    }
    flags[0] = '1';
    flags[1] = '1';
    return flags;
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
    if (tags->Id3v1.Found && tags->Lyrics3v2.Found && tags->Lyrics3v2.End == tags->Id3v1.Start) {
        std::string id3v1 = song.substr(tags->Id3v1.Start, Id3v1Size);
        tags->Id3v1Added = id3v1.compare(CommentAt, TextFieldSize, AddedMark(id3v1)) == 0;
    }
}

namespace {
// The length in bytes of the MPEG audio frame whose header stands at `at`, 0 when none does.
// `shape` receives the header bits that every frame of one stream shares: version, layer, rate.
size_t FrameAt(const std::string& s, size_t at, unsigned* shape) {
    if (at + 4 > s.size()) {
        return 0;
    }
    unsigned b1 = static_cast<unsigned char>(s[at + 1]);
    unsigned b2 = static_cast<unsigned char>(s[at + 2]);
    unsigned version = (b1 >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5, 1: none
    unsigned layer = (b1 >> 1) & 3;   // 3: layer I, 2: II, 1: III, 0: none
    unsigned bitrate = b2 >> 4;       // 0 (free) and 15 (none) have no length to check
    unsigned rate = (b2 >> 2) & 3;
    if (static_cast<unsigned char>(s[at]) != 0xFF || (b1 & 0xE0) != 0xE0 || version == 1 ||
        layer == 0 || bitrate == 0 || bitrate == 15 || rate == 3) {
        return 0;
    }
    static const unsigned Kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // 2, II, III
    };
    static const unsigned Rates[3] = {44100, 48000, 32000};
    bool first = version == 3;
    unsigned row = first ? 3 - layer : (layer == 3 ? 3 : 4);
    unsigned hz = Rates[rate] >> (first ? 0 : version == 2 ? 1 : 2);
    unsigned bps = Kbps[row][bitrate] * 1000;
    unsigned padding = (b2 >> 1) & 1;
    *shape = (b1 & 0x1E) << 8 | rate;
    if (layer == 3) {
        return (12 * bps / hz + padding) * 4;
    }
    return (layer == 1 && !first ? 72 : 144) * bps / hz + padding;
}
} // namespace

bool LooksLikeMp3(const std::string& song) {
    // An ID3v2 header: "ID3", a version, flags, and a size of four 7-bit bytes.
    if (song.size() >= 10 && song.compare(0, 3, "ID3") == 0 &&
        static_cast<unsigned char>(song[3]) != 0xFF &&
        static_cast<unsigned char>(song[4]) != 0xFF) {
        bool sizeOk = true;
        for (size_t i = 6; i < 10; ++i) {
            sizeOk = sizeOk && static_cast<unsigned char>(song[i]) < 0x80;
        }
        if (sizeOk) {
            return true;
        }
    }
    // Two frames in a row: a single header is four bytes that text can hold by chance (a
    // UTF-16 byte-order mark, or two Cyrillic letters of code page 1251 begin like one).
    const size_t nearStart = 64 * 1024;
    for (size_t at = 0; at < song.size() && at < nearStart; ++at) {
        unsigned shape = 0, next = 0;
        size_t length = FrameAt(song, at, &shape);
        if (length > 0 && FrameAt(song, at + length, &next) > 0 && next == shape) {
            return true;
        }
    }
    return false;
}

bool ReadLyrics3Fields(const std::string& song, const SongTags& tags,
                       std::vector<Lyrics3Field>* fields) {
    fields->clear();
    if (!tags.Lyrics3v2.Found) {
        return false;
    }
    size_t at = tags.Lyrics3v2.Start + MarkerSize;
    size_t end = tags.Lyrics3v2.End - FooterSize;
    while (at < end) {
        size_t length = 0;
        if (at + 8 > end || !DigitsAt(song, at + 3, 5, &length) || length > end - at - 8) {
            fields->clear();
            return false;
        }
        fields->push_back(Lyrics3Field{song.substr(at, 3), song.substr(at + 8, length)});
        at += 8 + length;
    }
    return true;
}

bool ReadLyricField(const std::string& song, const SongTags& tags, std::string* lyric) {
    lyric->clear();
    std::vector<Lyrics3Field> fields;
    if (!ReadLyrics3Fields(song, tags, &fields)) {
        return false;
    }
    for (const Lyrics3Field& f : fields) {
        if (f.Name == "LYR") {
            *lyric = f.Data;
            return true;
        }
    }
    return false;
}

bool WriteLyrics3Tag(const std::string& song, const SongTags& tags, const std::string& lyric,
                     bool removeV1, const SongTitles& titles, std::string* result,
                     TagWriteNotes* notes, std::string* why) {
    *notes = TagWriteNotes{};
    if (lyric.size() > MaxLyricFieldSize) {
        *why = "the lyric is " + std::to_string(lyric.size()) +
               " bytes, more than the 99999 a Lyrics3 v2 lyric field holds";
        return false;
    }
    if (lyric.find('\0') != std::string::npos) {
        *why = "the lyric holds a zero byte, which a Lyrics3 v2 field cannot hold";
        return false;
    }
    std::vector<Lyrics3Field> old;
    if (tags.Lyrics3v2.Found && !ReadLyrics3Fields(song, tags, &old)) {
        *why = "the fields of its Lyrics3 v2 tag cannot be read, and replacing the tag would "
               "lose them (strip removes the tag)";
        return false;
    }
    // IND first, as the format asks, and the lyric right behind it: the plug-in takes the first
    // "LYR" it meets for the lyric field, and the data of other fields may hold one.
    std::string indicator = "11";
    std::string others;
    bool seenIndicator = false;
    for (const Lyrics3Field& f : old) {
        if (f.Name == "LYR") {
            continue;
        }
        notes->KeptFields.push_back(f.Name);
        if (f.Name == "IND" && !seenIndicator) {
            seenIndicator = true;
            indicator = UpdatedIndicator(f.Data);
            continue;
        }
        others += f.Name + Digits(f.Data.size(), 5) + f.Data;
    }
    // Byte 255 is kept although the format names only bytes 1 to 254 for field data: it is the
    // Cyrillic letter ya in code page 1251, and the plug-in reads it like any other byte.
    std::string field = lyric;
    // Readers want more than 20 bytes from the start of the lyric field to the end of the block;
    // blank lines at the end of a lyric change nothing the plug-in shows.
    while (field.size() + others.size() < 13) {
        field += "\r\n";
    }
    std::string block = "LYRICSBEGIN";
    block += "IND" + Digits(indicator.size(), 5) + indicator;
    block += "LYR" + Digits(field.size(), 5) + field + others;
    const size_t largestBlock = 999999;
    if (block.size() > largestBlock) {
        *why = "the tag would be " + std::to_string(block.size()) +
               " bytes, more than the 999999 its size can count";
        return false;
    }
    std::string tag = block + Digits(block.size(), 6) + "LYRICS200";
    std::string rest = WithoutRanges(song, Lyrics3Ranges(tags, removeV1));
    if (tags.Id3v1.Found) {
        size_t insert = rest.size() - Id3v1Size;
        *result = rest.substr(0, insert) + tag + rest.substr(insert);
    } else {
        // Lyrics3 readers look for the tag in front of an ID3v1 tag, and so do APE readers for
        // an APE tag in front of the Lyrics3 tag; the tag is not left to end the file.
        *result = rest + tag + NewId3v1(titles);
        notes->AddedId3v1 = true;
    }
    return true;
}

void RemoveLyrics3Tags(const std::string& song, const SongTags& tags, bool removeV1,
                       std::string* result) {
    std::vector<TagRange> ranges = Lyrics3Ranges(tags, removeV1);
    if (tags.Id3v1Added) {
        ranges.push_back(tags.Id3v1);
    }
    *result = WithoutRanges(song, ranges);
}
