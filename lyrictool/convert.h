// Lyric text into the one form the plug-in reads, and the account of what it would lose as it
// stands. Plain functions on byte buffers; the plug-in's own parser judges every result.
#pragma once
#include <string>
#include <vector>
#include "lyrictool/plugin_view.h"

// Tags the plug-in keeps ahead of one line; more wait in vain for their text.
const int MaxTagsPerLine = 63;
// The largest time a [mm:ss] tag holds: 99:59.
const long long LatestTagTime = (99 * 60 + 59) * 1000LL;

struct ConvertOptions {
    int CodePage; // of the charset the plug-in draws with; see charsets.h
    bool Replace; // characters the code page cannot hold become '?' instead of failing
};

struct ConvertResult {
    bool Ok;
    std::string Output;             // the converted text, CR LF line ends
    std::string Reason;             // why there is no output, when not Ok
    std::vector<std::string> Notes; // what the conversion changed, line by line
    int Replaced;                   // characters the code page lacks, written as '?' (Replace)
    PluginView View;                // the plug-in's parse of Output
};

// Converts LRC text in any of the forms lyric files come in. Ok only when the plug-in's parser
// loads the output with 1 to MaxLyricEntries entries and it fits the plug-in's file size limit.
void ConvertLyric(const std::string& input, const ConvertOptions& options, ConvertResult* result);

// Everything in the text as it stands that makes the plug-in lose or change lines, each finding
// with its line numbers.
void DiagnoseLyric(const std::string& bytes, std::vector<std::string>* findings);

// "line 4", "lines 4, 9, 12", or the first ten and how many more.
std::string LineNumbers(const std::vector<int>& numbers);
