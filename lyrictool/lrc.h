// Lyric files as people have them: the encodings, line ends and LRC tag forms of lyric sites
// and players, read line by line. Plain functions on byte buffers, no system calls.
#pragma once
#include <string>
#include <vector>

enum TextEncoding : int {
    EncodingBytes = 0, // no Unicode form found: bytes of some code page, taken as they stand
    EncodingUtf8 = 1,
    EncodingUtf8Bom = 2,
    EncodingUtf16LE = 3,
    EncodingUtf16BE = 4,
};

// A file's text as code points (EncodingBytes: one unit per byte, unchanged), split into lines
// at CR LF, CR or LF, as an editor shows them. Zero characters at the end are not part of it.
struct LyricLines {
    int Encoding;
    std::vector<unsigned> Units;
    std::vector<size_t> LineBegin; // line k (numbered k + 1) runs from LineBegin[k]
    std::vector<size_t> LineEnd;   // to LineEnd[k], its line end not included
    int LfOnlyEnds;                // lines ended by an LF alone
    int FirstLfOnlyLine;           // number of the first of them, 0 when none
    int BadSequences;              // broken UTF-8/UTF-16 sequences, read as U+FFFD
};

void ReadLyricLines(const std::string& bytes, LyricLines* lines);

// Time tags as LRC writes them: one or more digits of minutes and of seconds ([0:5], [00:05],
// [123:05]), with or without a fraction of one to three digits behind '.' or ':' ([00:05.7],
// [0:05.730], [00:05:75]). Only [mm:ss] with two digits each is the plug-in's form.
struct LrcTimeTag {
    long long Time;  // milliseconds
    bool PluginForm; // [mm:ss]: the form the plug-in reads
    int Minutes;
};

// One line taken apart. Header tags are [name:value] with a name of letters ([ar:], [ti:],
// [offset:]); word tags are time tags inside the text (<mm:ss.xx> or [mm:ss.xx]).
struct LrcLine {
    std::vector<LrcTimeTag> Tags; // the time tags ahead of the text, in order
    int HeaderTags;
    bool HasOffset;
    long long Offset;    // ms of an [offset:] header on this line
    bool TextBeforeTag;  // visible text stands before the first time tag
    size_t DroppedBegin; // units of that text
    size_t DroppedEnd;
    size_t TextBegin; // the text behind the tags, leading blanks passed over
    size_t TextEnd;
    std::vector<unsigned> Text; // the text with its word tags taken out
    int WordTags;
    bool Blank; // nothing but spaces and tabs
};

void ReadLrcLine(const LyricLines& lines, size_t k, LrcLine* line);
