/*
 * Turns the job's two callbacks into console output, with one ConsoleProgress record as their
 * shared context. StartConsoleProgress must run first, since it zeroes the counts and picks the
 * mode. When live, Starting and Finished both redraw through WriteLive; otherwise Starting prints
 * nothing and Finished says one line per song. EndConsoleProgress comes last.
 */
#include "lyrictool/get_progress.h"
#include "lyrictool/console.h"
#include "lyrictool/unicode.h"

namespace {
void WriteLive(ConsoleProgress* p, const std::wstring& line) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    size_t width = GetConsoleScreenBufferInfo(p->Out, &info) && info.dwSize.X > 1
                       ? static_cast<size_t>(info.dwSize.X) - 1
                       : 79;
    // The line must never wrap, or the next \r would leave its first part behind.
    std::wstring shown = line.size() > width ? line.substr(0, width - 1) + L"\x2026" : line;
    // Measured before padding: 50 characters drawn over 70 get 20 blanks, and Drawn becomes 50.
    size_t drawn = shown.size();
    if (drawn < p->Drawn) {
        shown.append(p->Drawn - drawn, L' ');
    }
    shown = L"\r" + shown;
    DWORD written = 0;
    WriteConsoleW(p->Out, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    p->Drawn = drawn;
}

std::wstring CountsText(const ConsoleProgress* p, size_t done, size_t total) {
    size_t found = p->Counts[GotConverted] + p->Counts[GotTags] + p->Counts[GotOnline];
    return std::to_wstring(done) + L"/" + std::to_wstring(total) + L"  found " +
           std::to_wstring(found) + L"  none " + std::to_wstring(p->Counts[GotNone]) +
           L"  already " + std::to_wstring(p->Counts[GotAlready]);
}

void Starting(void* context, size_t done, size_t total, const std::string& song) {
    ConsoleProgress* p = static_cast<ConsoleProgress*>(context);
    if (p->Live) {
        WriteLive(p, CountsText(p, done, total) + L"  " + Widen(song));
    }
}

void Finished(void* context, size_t done, size_t total, const SongResult& r) {
    ConsoleProgress* p = static_cast<ConsoleProgress*>(context);
    // An outcome outside the enum counts as none, which keeps the index inside Counts.
    p->Counts[r.Outcome >= 0 && r.Outcome < GetOutcomeCount ? r.Outcome : GotNone] += 1;
    if (p->Live) {
        WriteLive(p, CountsText(p, done, total));
        return;
    }
    std::string line = "(" + std::to_string(done) + "/" + std::to_string(total) + ") " + r.Song +
                       ": " + GetOutcomeName(r.Outcome);
    std::string more = r.Outcome == GotNone ? r.Reason : r.Detail;
    if (!more.empty()) {
        line += " - " + more;
    }
    // An embedded lyric has the song itself as its written file, so the path is not repeated.
    if (!r.Written.empty() && r.Written != r.Song) {
        line += " -> " + r.Written;
    }
    Say(line);
}
} // namespace

void StartConsoleProgress(ConsoleProgress* progress) {
    *progress = ConsoleProgress{};
    progress->Out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails on a file or pipe, which selects plain lines.
    progress->Live = !OutputBuffered && progress->Out && progress->Out != INVALID_HANDLE_VALUE &&
                     GetConsoleMode(progress->Out, &mode);
}

// The watcher keeps the pointer, so `progress` must outlive the job.
GetWatcher ConsoleWatcher(ConsoleProgress* progress) {
    return GetWatcher{Starting, Finished, progress};
}

void EndConsoleProgress(ConsoleProgress* progress) {
    if (progress->Live && progress->Drawn > 0) {
        // An empty line is padded to the old length, leaving the cursor after the blanks; the
        // extra \r brings it back.
        WriteLive(progress, L"");
        DWORD written = 0;
        WriteConsoleW(progress->Out, L"\r", 1, &written, nullptr);
    }
}
