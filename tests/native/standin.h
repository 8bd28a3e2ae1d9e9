// Controls of the native kernel32/user32 stand-in, for tests and fuzz targets.
#pragma once
#include <windows.h>
#include <string>

// Files of the in-memory file system, by exact name (case-sensitive, as given).
void StandinPutFile(const std::string& name, const std::string& bytes);
// A file whose reported size is `size` while only `bytes` can be read from its start: reads
// past them come back short, as from a file that shrank or a device that failed.
void StandinPutShortFile(const std::string& name, const std::string& bytes, DWORD size);
// A file of `lead` zero bytes followed by `bytes` whose reported size is `size`, without the lead
// taking memory: MP3 audio ahead of a tag, or a lyric file of a gigabyte.
void StandinPutLargeFile(const std::string& name, DWORD lead, const std::string& bytes, DWORD size);
void StandinRemoveFile(const std::string& name);
void StandinClearFiles();
// Names passed to CreateFileA, in order, since the last clear.
const std::string& StandinOpenLog();
// Makes the next `count` GlobalAlloc/LocalAlloc calls fail (0 restores normal allocation).
void StandinFailAllocations(int count);
// Number of files opened and not yet closed: every reader must close what it opens.
int StandinOpenFileCount();
// The size asked for when the block was allocated; 0 for anything that is not a live block.
size_t StandinBlockSize(const void* block);

// The window procedure that answers SendMessageA/PostMessageA for every window handle.
typedef LRESULT (*StandinMessageHandler)(HWND, UINT, WPARAM, LPARAM);
void StandinSetMessageHandler(StandinMessageHandler handler);

// Called by CreateFileA with a name that is not stored, before the open fails; it may store the
// file (StandinPut*File), which is then opened. Lets a fuzz target decide by the name alone
// which of the files a reader looks for exist.
typedef void (*StandinMissingFileHandler)(const char* name);
void StandinSetMissingFileHandler(StandinMissingFileHandler handler);
