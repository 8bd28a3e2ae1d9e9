// The lyric service's queries, the matching of its records to a song, and the judging of one
// answer. No system calls: the session (lrclib_session.cpp) does the asking.
#include "lyrictool/lrclib.h"

#include <cmath>
#include <cstdio>
#include "lyrictool/lrc.h"

namespace {
// Reads one code point; a broken sequence reads as one unit U+FFFD.
unsigned NextPoint(const std::string& text, size_t* at) {
    // The position moves past the lead byte before anything can fail, so each call consumes at
    // least one byte and a loop over the text ends even on broken input.
    unsigned char c = static_cast<unsigned char>(text[*at]);
    int more = c < 0x80             ? 0
               : (c & 0xE0) == 0xC0 ? 1
               : (c & 0xF0) == 0xE0 ? 2
               : (c & 0xF8) == 0xF0 ? 3
                                    : -1;
    ++*at;
    if (more < 0) {
        return 0xFFFD;
    }
    // The shifted mask keeps the lead byte's payload: 0x3F >> 1 = 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    unsigned point = more == 0 ? c : c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The byte that breaks a sequence is not consumed. In E2 82 41 the first two bytes read as
        // one U+FFFD and the next call still returns 'A'.
        if (*at >= text.size() || (static_cast<unsigned char>(text[*at]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        point = point << 6 | (static_cast<unsigned char>(text[(*at)++]) & 0x3F);
    }
    return point;
}

// Each trailing byte carries six bits and the lead byte the rest: U+044F has 0x11 above its low
// six bits 0x0F, giving D1 8F.
void AppendUtf8(unsigned point, std::string* out) {
    if (point < 0x80) {
        *out += static_cast<char>(point);
    } else if (point < 0x800) {
        *out += static_cast<char>(0xC0 | point >> 6);
        *out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        *out += static_cast<char>(0xE0 | point >> 12);
        *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | point >> 18);
        *out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Latin-1 letters U+00C0..U+00FF without their accents, lower case ('*': not a letter).
const char Latin1Base[] = "aaaaaaaceeeeiiiidnooooo*ouuuuyts"
                          "aaaaaaaceeeeiiiidnooooo*ouuuuyty";
// Latin Extended-A U+0100..U+017F, the same way.
const char ExtendedABase[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiijjjkkklllllll"
                             "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

// What one code point becomes: appended letters, a space, or nothing.
void FoldPoint(unsigned p, std::string* out) {
    // An ASCII apostrophe adds nothing while other signs become a space, so "don't" folds to
    // "dont" but "rock-n-roll" stays three words.
    if (p < 0x80) {
        if (p >= 'A' && p <= 'Z') {
            *out += static_cast<char>(p - 'A' + 'a');
        } else if ((p >= 'a' && p <= 'z') || (p >= '0' && p <= '9')) {
            *out += static_cast<char>(p);
        } else if (p != '\'') {
            *out += ' ';
        }
        return;
    }
    // Dropping the combining accents makes "e" followed by U+0301 fold to the same "e" that the
    // table gives for U+00E9.
    if (p == 0x2018 || p == 0x2019 || p == 0x02BC || (p >= 0x0300 && p <= 0x036F)) {
        return; // typographic apostrophes, and the combining accents of decomposed letters
    }
    // The two-letter forms must be tested before the tables, which hold one letter per code point
    // and would turn U+00E6 into a plain "a".
    if (p == 0xC6 || p == 0xE6) {
        *out += "ae";
    } else if (p == 0xDF) {
        *out += "ss";
    } else if (p == 0x152 || p == 0x153) {
        *out += "oe";
    } else if (p == 0x132 || p == 0x133) {
        *out += "ij";
    } else if (p >= 0xC0 && p <= 0xFF && Latin1Base[p - 0xC0] != '*') {
        *out += Latin1Base[p - 0xC0];
    } else if (p >= 0x100 && p <= 0x17F) {
        *out += ExtendedABase[p - 0x100];
    } else if (p < 0xC0 || p == 0xD7 || p == 0xF7 || (p >= 0x2000 && p <= 0x206F) ||
               (p >= 0x3000 && p <= 0x3003) || (p >= 0xFF01 && p <= 0xFF0F) || p == 0xFFFD) {
        *out += ' '; // Latin-1 signs, general and CJK punctuation, a broken sequence
    } else if (p >= 0x391 && p <= 0x3A9) {
        AppendUtf8(p + 0x20, out); // Greek capitals
    } else if (p >= 0x410 && p <= 0x42F) {
        AppendUtf8(p + 0x20, out); // Cyrillic capitals
    } else if (p >= 0x400 && p <= 0x40F) {
        // This block lies 0x50 below its small letters, not 0x20: U+0401 becomes U+0451.
        AppendUtf8(p + 0x50, out);
    } else {
        // Whatever has no rule above is kept unchanged, so text in other scripts still matches
        // when its code points agree.
        AppendUtf8(p, out);
    }
}

double LengthGap(const LrclibRecord& record, const OnlineQuery& query) {
    if (record.Duration < 0 || query.LengthSeconds <= 0) {
        return 0; // a length either side does not know cannot count against the record
    }
    return std::fabs(record.Duration - query.LengthSeconds);
}

// Lower ranks are better: usable synced, plain, instrumental; nothing usable is left out.
int RecordRank(const LrclibRecord& record) {
    // Synced text without a single time tag does not count as synced; the record can still rank by
    // its plain text or its instrumental mark. That mark is looked at last, so usable lyrics
    // outweigh it.
    if (record.HasSynced && HasTimedLines(record.SyncedLyrics)) {
        return 0;
    }
    if (record.HasPlain && record.PlainLyrics.find_first_not_of(" \t\r\n") != std::string::npos) {
        return 1;
    }
    return record.Instrumental ? 2 : 3;
}

// Looking for '?' to choose the separator works because PercentEncode writes a '?' inside a value
// as %3F. The name is appended as it stands and must need no encoding.
void AppendParameter(const char* name, const std::string& value, std::string* target) {
    *target += (target->find('?') == std::string::npos) ? '?' : '&';
    *target += name;
    *target += '=';
    *target += PercentEncode(value);
}

// The verdict for one record the service gave as the song's.
void JudgeRecord(const LrclibRecord& record, AnswerVerdict* verdict) {
    // Sets only the fields its case needs and relies on JudgeAnswer having reset the verdict
    // first.
    switch (RecordRank(record)) {
    case 0:
        verdict->Kind = AnswerSynced;
        verdict->SyncedLrc = record.SyncedLyrics;
        verdict->PlainLyrics = record.HasPlain ? record.PlainLyrics : std::string();
        return;
    case 1:
        verdict->Kind = AnswerPlain;
        verdict->PlainLyrics = record.PlainLyrics;
        verdict->Reason = "the service has only plain (unsynced) lyrics";
        return;
    case 2:
        verdict->Kind = AnswerInstrumental;
        verdict->Reason = "the service marks the track instrumental";
        return;
    default:
        verdict->Kind = AnswerNoMatch;
        verdict->Reason = "the service's record holds no lyrics";
    }
}

// The start of a plain-text answer for the report, on one line and in printable ASCII.
std::string ShortText(const std::string& body) {
    std::string text;
    // The limit counts bytes, and each byte outside printable ASCII becomes one space, so a
    // two-byte letter leaves two. A body of nothing but such bytes comes back empty, and
    // JudgeAnswer then leaves the detail out.
    for (size_t i = 0; i < body.size() && text.size() < 120; ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
    }
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Also formats the track length for LrclibGetTarget; the buffer holds the longest 32-bit number,
// sign and terminator included.
std::string StatusText(int status) {
    char text[16];
    snprintf(text, sizeof text, "%d", status);
    return text;
}
} // namespace

// Two names match when their results are equal. "Don't  Stop (Live)" becomes "dont stop live"; a
// name made only of ASCII signs becomes empty.
std::string NormaliseForMatch(const std::string& utf8) {
    std::string folded;
    size_t at = 0;
    while (at < utf8.size()) {
        FoldPoint(NextPoint(utf8, &at), &folded);
    }
    std::string out;
    for (char c : folded) {
        // Leading spaces and repeats are skipped here, so at most one space can be left at the end
        // for the check below to remove.
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += c;
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string PercentEncode(const std::string& utf8) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8) {
        // The unsigned copy matters for the table lookups: a negative char would give a negative
        // index. Encoding goes byte by byte, so U+00E9 becomes %C3%A9 and a space %20.
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

std::string LrclibGetTarget(const OnlineQuery& query, bool withAlbum) {
    std::string target = "/api/get";
    AppendParameter("track_name", query.Title, &target);
    AppendParameter("artist_name", query.Artist, &target);
    if (withAlbum) {
        AppendParameter("album_name", query.Album, &target);
    }
    AppendParameter("duration", StatusText(query.LengthSeconds), &target);
    return target;
}

// Length and album are not sent; BestSearchRecord weighs them against the results instead.
std::string LrclibSearchTarget(const OnlineQuery& query) {
    std::string target = "/api/search";
    AppendParameter("track_name", query.Title, &target);
    AppendParameter("artist_name", query.Artist, &target);
    return target;
}

bool HasTimedLines(const std::string& lrc) {
    LyricLines lines;
    ReadLyricLines(lrc, &lines);
    for (size_t k = 0; k < lines.LineBegin.size(); ++k) {
        LrcLine line;
        ReadLrcLine(lines, k, &line);
        // Header tags such as [ar:] do not count, but a time tag behind some text does, since
        // ReadLrcLine puts it in Tags too. One tagged line is enough.
        if (!line.Tags.empty()) {
            return true;
        }
    }
    return false;
}

// Returns an index into `records`, or -1 when none fits, which includes an empty list.
int BestSearchRecord(const std::vector<LrclibRecord>& records, const OnlineQuery& query) {
    std::string title = NormaliseForMatch(query.Title);
    std::string artist = NormaliseForMatch(query.Artist);
    std::string album = NormaliseForMatch(query.Album);
    int best = -1, bestRank = 0;
    double bestGap = 0;
    bool bestAlbum = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const LrclibRecord& record = records[i];
        double gap = LengthGap(record, query);
        // A gap of exactly 2 seconds still passes. Title and artist must be equal after folding; a
        // partial match is not enough.
        if (gap > 2 || NormaliseForMatch(record.TrackName) != title ||
            NormaliseForMatch(record.ArtistName) != artist) {
            continue;
        }
        int rank = RecordRank(record);
        if (rank == 3) {
            continue;
        }
        // Without the empty check, a query with no album would count as matching each record that
        // has none.
        bool sameAlbum = !album.empty() && NormaliseForMatch(record.AlbumName) == album;
        // Rank decides first, then the gap, then the album. For a 200 s song, a synced record of
        // 201.5 s beats a plain one of 200 s; the album matters only when rank and gap are equal,
        // and a full tie keeps the earlier record.
        bool better =
            best < 0 || rank < bestRank ||
            (rank == bestRank && (gap < bestGap || (gap == bestGap && sameAlbum && !bestAlbum)));
        if (better) {
            best = static_cast<int>(i);
            bestRank = rank;
            bestGap = gap;
            bestAlbum = sameAlbum;
        }
    }
    return best;
}

// The order of the checks matters: a cut-short body is ruled out before any parsing, then the
// status is judged, and the body's shape counts only for a 2xx answer.
void JudgeAnswer(int status, const std::string& body, bool complete, bool search,
                 const OnlineQuery& query, AnswerVerdict* verdict) {
    *verdict = AnswerVerdict();
    // The 404 branch and the search without a fitting record return with this kind and set only
    // the reason.
    verdict->Kind = AnswerNoMatch;
    if (status >= 500 || !complete) {
        verdict->Kind = AnswerServerFault;
        verdict->Reason = !complete ? "the service's answer was cut short"
                                    : "the service answered " + StatusText(status);
        if (complete) {
            LrclibBody read;
            ReadLrclibBody(body, &read);
            if (read.Kind == BodyUnreadable) {
                verdict->Reason += " (" + read.Reason + ")";
            }
        }
        return;
    }
    LrclibBody read;
    ReadLrclibBody(body, &read);
    // Must come before the general 4xx check, which would report an unknown track as a refused
    // query.
    if (status == 404) {
        verdict->Reason = "the service does not know the track";
        return;
    }
    // 429 is left out because it is reported as a server fault below, not as a refusal of this
    // query.
    if (status >= 400 && status <= 499 && status != 429) {
        verdict->Kind = AnswerRefused;
        std::string detail = read.Kind == BodyError ? read.ErrorMessage : ShortText(body);
        verdict->Reason = "the service refused the query (" + StatusText(status) +
                          (detail.empty() ? std::string(")") : "): " + detail);
        return;
    }
    if (status == 429) {
        verdict->Kind = AnswerServerFault;
        verdict->Reason = "the service asks to slow down (429)";
        return;
    }
    if (status < 200 || status > 299) {
        verdict->Kind = AnswerUnusable;
        verdict->Reason = "the service answered " + StatusText(status);
        return;
    }
    // A search must bring a list and a get a single record; either one in the other's place is
    // unusable.
    if (read.Kind == BodyUnreadable || read.Kind == BodyError ||
        (search ? read.Kind != BodyList : read.Kind != BodyRecord)) {
        verdict->Kind = AnswerUnusable;
        verdict->Reason =
            read.Kind == BodyUnreadable ? read.Reason : "the answer is not of the shape asked for";
        return;
    }
    if (!search) {
        // Relies on BodyRecord meaning that Records holds an entry. The record is taken as the
        // song's without comparing its title, artist or length to the query.
        return JudgeRecord(read.Records[0], verdict);
    }
    int best = BestSearchRecord(read.Records, query);
    if (best < 0) {
        verdict->Reason = "no search result fits the title, artist and length";
        return;
    }
    JudgeRecord(read.Records[best], verdict);
}
