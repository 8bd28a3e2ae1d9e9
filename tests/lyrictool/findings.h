// What check says of a lyric, as one text of lines, for the tests that look for one finding in it.
#pragma once
#include <string>
#include <vector>
#include "lyrictool/convert.h"

inline std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

inline std::string Findings(const std::string& text) {
    std::vector<std::string> findings;
    DiagnoseLyric(text, &findings);
    return JoinedLines(findings);
}
