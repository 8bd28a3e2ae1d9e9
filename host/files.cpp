/*
 * Wraps the Win32 ANSI file calls for whole-file reads and writes and for shaping paths. Writing a
 * file and making a temporary folder both go through MakeFolders, which reports no failure; a
 * missing folder shows only when a file in it cannot be created.
 */
#include "host/files.h"
#include <windows.h>
#include <cstdio>

void MakeFolders(const std::string& path) {
    // Index 3 skips a drive root: C:\Music\Song.mp3 makes only C:\Music, since no backslash
    // follows the last part.
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == '\\') {
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
        }
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    MakeFolders(path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure too, but what was written stays on disk.
    return ok && written == bytes.size();
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bytes->append(chunk, read);
    }
    CloseHandle(file);
    return true;
}

bool HostFileExists(const std::string& path) {
    // Folders have attributes too, so they also count as existing.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string NewTempFolder(const char* prefix) {
    // Wine reuses process ids quickly, so the name carries the tick count and a counter too.
    static int counter = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    // The closing backslash makes MakeFolders create the last folder as well.
    snprintf(name, sizeof name, "%s%s-%lu-%lu-%d\\", temp, prefix, GetCurrentProcessId(),
             GetTickCount(), ++counter);
    MakeFolders(name);
    return name;
}

std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return path;
    }
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        c = c == '/' ? '\\' : c;
    }
    return windows;
}

std::string AsFolder(const std::string& path) {
    // A lone backslash would name the current drive's root, so empty text gets none.
    return path.empty() || path.back() == '\\' ? path : path + "\\";
}
