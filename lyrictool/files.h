// Whole files in and out for the companion program. A file is replaced only through a temporary
// file in its own folder that has been written, flushed and checked; until the rename the
// original is untouched, and on any failure it stays as it was.
#pragma once
#include <string>

// The system's text for the last error, without its line end.
std::string LastErrorText();

// The whole file, at most `limit` bytes; false with `why` when it cannot be read.
bool ReadWholeFile(const std::string& path, unsigned limit, std::string* bytes, std::string* why);

// Checks a temporary file before it takes the place of the target; false with `why` to refuse.
typedef bool (*TemporaryFileCheck)(const std::string& temporaryPath, std::string* why);

// Writes `bytes` as `path`: into a new temporary file in the same folder, flushed, read back and
// compared, checked by `check` (may be null), then renamed over the target (replacing it only
// with `replace`). False, with `why` and the target untouched, on any failure.
bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     TemporaryFileCheck check, std::string* why);

bool FileExists(const std::string& path);
bool IsReadOnlyFile(const std::string& path);
// The folder part of a path, with its backslash; empty for a bare name.
std::string FolderOf(const std::string& path);
