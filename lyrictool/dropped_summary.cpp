// The summary of files dropped on the program, shaped to fit a message box.
#include <string>
#include <vector>
#include "lyrictool/commands.h"

namespace {
int CountOf(const std::vector<DroppedAccount>& accounts, DroppedOutcome outcome) {
    int n = 0;
    for (const DroppedAccount& a : accounts) {
        n += a.Outcome == outcome;
    }
    return n;
}

std::string SummaryLine(const std::vector<DroppedAccount>& accounts) {
    size_t count = accounts.size();
    return std::to_string(count) + (count == 1 ? " file: " : " files: ") +
           std::to_string(CountOf(accounts, DroppedShows)) + " shown as they are, " +
           std::to_string(CountOf(accounts, DroppedConverted)) + " converted, " +
           std::to_string(CountOf(accounts, DroppedProblem)) + " not shown";
}

// Lines a text takes in the message box, long ones wrapped at about 90 characters.
int LinesOf(const std::string& text) {
    int lines = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t length = (end == std::string::npos ? text.size() : end) - at;
        lines += 1 + static_cast<int>(length / 90);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

bool HasProblems(const std::vector<DroppedAccount>& accounts) {
    return CountOf(accounts, DroppedProblem) > 0;
}

std::string DroppedSummary(const std::vector<DroppedAccount>& accounts, int lineBudget) {
    int count = static_cast<int>(accounts.size());
    std::string text = SummaryLine(accounts);
    if (lineBudget <= 1) {
        return text;
    }
    int budget = lineBudget - 2 - 2; // the summary and its blank line, the closing note
    int shown = 0;
    // Those that need the user first, then the rest, each account whole or not at all.
    for (int pass = 0; pass < 2; ++pass) {
        for (const DroppedAccount& a : accounts) {
            if ((a.Outcome == DroppedProblem) != (pass == 0)) {
                continue;
            }
            int lines = LinesOf(a.Text) + 1;
            if (lines > budget) {
                pass = 2;
                break;
            }
            text += "\r\n\r\n" + a.Text.substr(0, a.Text.find_last_not_of("\r\n") + 1);
            budget -= lines;
            ++shown;
        }
    }
    if (shown < count) {
        text += "\r\n\r\n... and " + std::to_string(count - shown) + " more " +
                (count - shown == 1 ? "file" : "files") +
                " (sorivel-lyrics check in a command prompt gives the whole account)";
    }
    return text;
}
