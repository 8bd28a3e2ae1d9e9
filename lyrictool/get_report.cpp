// The account of a get job: the CSV a spreadsheet opens, and the table the console ends with.
#include "lyrictool/files.h"
#include "lyrictool/get.h"

namespace {
// One CSV field. A field that begins like a formula is written behind an apostrophe: file
// names and tag values are the user's disk's, and a spreadsheet must show them, not run them.
std::string CsvField(const std::string& text) {
    std::string field = text;
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' ||
                           field[0] == '@' || field[0] == '\t' || field[0] == '\r')) {
        field.insert(0, "'");
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
} // namespace

bool WriteGetReport(const std::string& path, const std::vector<SongResult>& results,
                    std::string* why) {
    std::string csv = "\xEF\xBB\xBFsong,outcome,detail,written file,reason\r\n";
    for (const SongResult& r : results) {
        csv += CsvField(r.Song) + "," + GetOutcomeName(r.Outcome) + "," + CsvField(r.Detail) + "," +
               CsvField(r.Written) + "," + CsvField(r.Reason) + "\r\n";
    }
    return WriteFileSafely(path, csv, true, nullptr, why);
}

std::string GetSummary(const std::vector<SongResult>& results, bool cancelled) {
    size_t counts[GetOutcomeCount] = {};
    for (const SongResult& r : results) {
        counts[r.Outcome >= 0 && r.Outcome < GetOutcomeCount ? r.Outcome : GotNone] += 1;
    }
    static const char* const Meaning[GetOutcomeCount] = {
        "shown already, left alone", "a rejected lyric file converted",
        "the lyric in the song's tags", "the lyric from LRCLIB", "no lyric the plug-in shows"};
    std::string text;
    if (cancelled) {
        text += "stopped early: the songs after these were not looked at\r\n";
    }
    text += std::to_string(results.size()) + " songs:\r\n";
    for (int k = 0; k < GetOutcomeCount; ++k) {
        std::string count = std::to_string(counts[k]);
        text += "  " + Padded(GetOutcomeName(k), 10) +
                std::string(count.size() < 6 ? 6 - count.size() : 0, ' ') + count + "  " +
                Meaning[k] + "\r\n";
    }
    if (counts[GotNone] > 0) {
        text += "without a lyric the plug-in shows:\r\n";
        for (const SongResult& r : results) {
            if (r.Outcome == GotNone) {
                text += "  " + r.Song + ": " + r.Reason + "\r\n";
            }
        }
    }
    return text;
}
