// The miss memory's file: a first line naming the format, then one line per song,
// "<asked at>\t<outcome>\t<key>", keys made by the lookup from the song's normalised names
// (which hold no tabs or line ends).
#include "lyrictool/miss_memory.h"

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include "lyrictool/files.h"
#include "lyrictool/unicode.h"

namespace {
const char Header[] = "sorivel lyric service misses 1";
// A week of misses for a large library is a few hundred KiB; a file far larger is not ours.
const unsigned MaxMemoryBytes = 8u << 20;

bool ReadNumber(const std::string& text, long long* value) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool Fresh(long long askedAt, long long now) {
    // An entry from the future (a clock set back) is kept no longer than a week either.
    return askedAt <= now + MissMemorySeconds && now - askedAt < MissMemorySeconds;
}
} // namespace

std::string MissMemoryPath() {
    wchar_t folder[MAX_PATH + 1];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", folder, ARRAYSIZE(folder));
    if (n == 0 || n >= ARRAYSIZE(folder)) {
        return std::string();
    }
    std::string path = Utf8Of(folder, n);
    if (path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return path + "Sorivel\\lrclib-misses.txt";
}

bool ParseMissMemory(const std::string& text, long long now, MissMemory* memory) {
    memory->Entries.clear();
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            memory->Entries.clear();
            return false; // cut short: the last line has no end
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            if (line != Header) {
                return false;
            }
            continue;
        }
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        long long askedAt = 0, outcome = 0;
        if (tab2 == std::string::npos || !ReadNumber(line.substr(0, tab1), &askedAt) ||
            !ReadNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), &outcome) || outcome > 100 ||
            tab2 + 1 == line.size()) {
            memory->Entries.clear();
            return false;
        }
        if (Fresh(askedAt, now)) {
            memory->Entries[line.substr(tab2 + 1)] = MissEntry{askedAt, static_cast<int>(outcome)};
        }
    }
    return !first;
}

std::string FormatMissMemory(const MissMemory& memory) {
    std::string text = std::string(Header) + "\n";
    for (const auto& entry : memory.Entries) {
        char numbers[48];
        snprintf(numbers, sizeof numbers, "%lld\t%d\t", entry.second.AskedAt, entry.second.Outcome);
        text += numbers;
        text += entry.first;
        text += '\n';
    }
    return text;
}

void LoadMissMemory(const std::string& path, long long now, MissMemory* memory) {
    memory->Path = path;
    memory->Entries.clear();
    memory->Unsaved = 0;
    std::string text, why;
    if (path.empty() || !ReadWholeFile(path, MaxMemoryBytes, &text, &why)) {
        return; // no memory yet, or none to be had: every song is asked about
    }
    ParseMissMemory(text, now, memory);
}

const MissEntry* FindMiss(const MissMemory& memory, const std::string& key, long long now) {
    auto it = memory.Entries.find(key);
    return it != memory.Entries.end() && Fresh(it->second.AskedAt, now) ? &it->second : nullptr;
}

void RememberMiss(MissMemory* memory, const std::string& key, long long now, int outcome) {
    memory->Entries[key] = MissEntry{now, outcome};
    ++memory->Unsaved;
}

bool SaveMissMemory(MissMemory* memory, std::string* why) {
    if (memory->Path.empty()) {
        *why = "no application data folder to keep it in";
        return false;
    }
    std::string folder = FolderOf(memory->Path);
    if (!folder.empty()) {
        std::wstring wide = Widen(folder);
        CreateDirectoryW(wide.c_str(), nullptr); // already there is fine; the write says the rest
    }
    if (!WriteFileSafely(memory->Path, FormatMissMemory(*memory), true, nullptr, why)) {
        return false;
    }
    memory->Unsaved = 0;
    return true;
}
