// Songs on a user's disk as `get` meets them: found below folders, in a stable order.
#pragma once
#include <string>
#include <vector>

// True for the extension of a format the player plays (case ignored).
bool IsSongFile(const std::string& path);

// Every song named, and every song below a folder named, in the order named, the songs below a
// folder sorted by path. Names that are neither go into `problems` as (name, why) pairs.
void CollectSongs(const std::vector<std::string>& named, std::vector<std::string>* songs,
                  std::vector<std::pair<std::string, std::string>>* problems);

// Makes the folders of `path` (up to its last backslash) that are missing; false with `why`.
bool MakeFoldersFor(const std::string& path, std::string* why);
