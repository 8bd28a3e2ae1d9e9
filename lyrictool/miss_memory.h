// The songs the lyric service had no synced lyric for, remembered for a week so that running a
// library again asks only about songs that are new. One small text file under the user's
// application data folder, replaced whole and atomically; a file that does not read back as one
// this program wrote is ignored (and replaced at the next save).
#pragma once
#include <string>
#include <unordered_map>

const long long MissMemorySeconds = 7LL * 24 * 60 * 60;

struct MissEntry {
    long long AskedAt; // seconds since 1970 (UTC)
    int Outcome;       // an OnlineOutcome: not found, plain only or instrumental
};

struct MissMemory {
    std::string Path; // UTF-8; empty: nothing is kept between runs
    std::unordered_map<std::string, MissEntry> Entries;
    int Unsaved; // misses remembered since the last save
};

// %APPDATA%\Sorivel\lrclib-misses.txt, or empty when the folder is unknown.
std::string MissMemoryPath();

// Reads the memory, keeping only entries asked within the last week before `now`.
void LoadMissMemory(const std::string& path, long long now, MissMemory* memory);
// Null when the key is not remembered or was asked a week or more before `now`.
const MissEntry* FindMiss(const MissMemory& memory, const std::string& key, long long now);
void RememberMiss(MissMemory* memory, const std::string& key, long long now, int outcome);
// Writes the memory atomically (making its folder); false with `why` when it cannot.
bool SaveMissMemory(MissMemory* memory, std::string* why);

// The file's text and its reading, apart from the file itself.
std::string FormatMissMemory(const MissMemory& memory);
bool ParseMissMemory(const std::string& text, long long now, MissMemory* memory);
