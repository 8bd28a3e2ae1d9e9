/*
 * Writes the program's UTF-8 text to the standard handles, or gathers it in OutputBuffer while
 * OutputBuffered is set. Say, SayError and SayText all pass through Write, which tests that flag
 * before it looks at any handle. Set the flag before the first line is said, since text already
 * written is not gathered later.
 */
#include "lyrictool/console.h"
#include "lyrictool/unicode.h"

bool OutputBuffered = false;
std::string OutputBuffer;

namespace {
// Older consoles refuse one WriteConsoleW of more than about 64 KiB; a pair of UTF-16 halves
// never straddles two writes.
const size_t ConsoleChunk = 8192;

void WriteToConsole(HANDLE out, const std::wstring& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t n = text.size() - at < ConsoleChunk ? text.size() - at : ConsoleChunk;
        // With 10000 units and a high half at index 8191, this write takes 8191 units and the pair
        // opens the next. Text is left over only when n is the full chunk, so n cannot drop to 0
        // here.
        if (at + n < text.size() && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) {
            --n;
        }
        DWORD written = 0;
        if (!WriteConsoleW(out, text.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
            written == 0) {
            return;
        }
        at += written;
    }
}

void WriteToFile(HANDLE out, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        DWORD written = 0;
        // The cap also keeps the length within a DWORD: 2.5 MiB goes out in three writes.
        DWORD n = text.size() - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(text.size() - at);
        if (!WriteFile(out, text.data() + at, n, &written, nullptr) || written == 0) {
            return;
        }
        at += written;
    }
}

void Write(DWORD which, const std::string& text) {
    // Both streams land in the one buffer in the order of the calls; `which` plays no part.
    if (OutputBuffered) {
        OutputBuffer += text;
        return;
    }
    HANDLE out = GetStdHandle(which);
    // A process without a console may have no standard handles; its text is then dropped silently.
    if (!out || out == INVALID_HANDLE_VALUE) {
        return;
    }
    if (OutputIsConsole(which)) {
        WriteToConsole(out, Widen(text));
    } else {
        WriteToFile(out, text);
    }
}
} // namespace

bool OutputIsConsole(DWORD which) {
    HANDLE out = GetStdHandle(which);
    DWORD mode = 0;
    // Only a console handle has a console mode; files, pipes and NUL have none.
    return out && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
}

void Say(const std::string& line) {
    Write(STD_OUTPUT_HANDLE, line + "\r\n");
}

void SayError(const std::string& line) {
    Write(STD_ERROR_HANDLE, "sorivel-lyrics: " + line + "\r\n");
}

void SayText(const std::string& text) {
    Write(STD_OUTPUT_HANDLE, text);
}
