// Whole files in and out for the companion program. Paths are UTF-8 and reach the system through
// its wide calls, so any name a disk holds can be opened. A file is replaced only through a
// temporary file in its own folder that has been written, flushed and checked; until the rename
// the original is untouched, and on any failure it stays as it was.
#pragma once
#include <string>
#include <tuple>

// Lyric files far beyond the plug-in's limit are still read for their account. Songs are read
// whole, and a 32-bit program holds three copies of one while it writes (the song, the new
// song, the temporary file read back), so songs above 192 MiB are refused unread.
const unsigned MaxReadLyric = 64u << 20;
const unsigned MaxReadSong = 192u << 20;

// The system's text for the last error, without its line end.
std::string LastErrorText();

// That another program holds the file open, and what the user can do about it.
std::string HeldOpen(const std::string& path);

// The whole file, at most `limit` bytes; false with `why` when it cannot be read.
bool ReadWholeFile(const std::string& path, unsigned limit, std::string* bytes, std::string* why);

// Checks a temporary file before it takes the place of the target; false with `why` to refuse.
typedef bool (*TemporaryFileCheck)(const std::string& temporaryPath, std::string* why);

// Writes `bytes` as `path`: into a new temporary file in the same folder, flushed, read back and
// compared, checked by `check` (may be null), then renamed over the target (replacing it only
// with `replace`). False, with `why` and the target untouched, on any failure; another program
// that holds the file open is named as the reason. A replaced file keeps its attributes; through
// a symbolic link the file it leads to is replaced and the link stays; a file of several hard
// links is written in place instead (only the bytes that change, put back when `check` fails),
// so that every name keeps it. `kept` (may be null) tells of a link kept, or attributes lost.
bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     TemporaryFileCheck check, std::string* why, std::string* kept = nullptr);

bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsReadOnlyFile(const std::string& path);
// The full path of a name relative to the current folder; empty when the system gives none.
std::string FullPathOf(const std::string& path);
// This program's own file.
std::string ProgramFile();
// The folder part of a path, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path);
// Names compared as the file system compares them, case aside: below zero when `a` sorts first,
// zero when they name the same, above zero when `b` sorts first.
int CompareNames(const std::string& a, const std::string& b);
bool SameName(const std::string& a, const std::string& b);
// The name's extension with its dot, in lower case; empty when it has none.
std::string Extension(const std::string& path);
// The name with its extension replaced by (or, without one, followed by) `extension`.
std::string WithExtension(const std::string& path, const char* extension);

// A file or folder as the file system knows it, whatever path or link leads to it: its volume's
// serial number and its file number there.
typedef std::tuple<unsigned long, unsigned long, unsigned long> FileId;
// False when the system gives the file no identity (it cannot be opened, or a network share
// answers 0).
bool FileIdOf(const std::string& path, FileId* id);

// Calls `found` with the path of every file under `folder` (ending in a separator), its
// subfolders' files after its own. Links to folders (junctions, symbolic links) are followed
// after the rest, and no folder is entered twice, so every file is named once.
void FindFilesUnder(const std::string& folder,
                    void (*found)(const std::string& path, void* context), void* context);

// The name as the plug-in's own ANSI code must be handed it: the name itself when the ANSI code
// page holds every character, else the system's 8.3 short name. False (with the lossy ANSI form
// in `ansi`) when neither exists, as for a name without a short name on a volume that makes none.
bool PluginPath(const std::string& path, std::string* ansi);
// The plug-in's ANSI text (a name it holds, a message) as UTF-8.
std::string Utf8FromAnsi(const char* text);
