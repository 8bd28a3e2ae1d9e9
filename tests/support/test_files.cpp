#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>
#include <cstdio>

namespace {
void MakeFolders(const std::string& path) {
    // Every prefix that ends at a backslash is a folder that must exist.
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == '\\') {
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
        }
    }
}
} // namespace

std::string NewTestRoot() {
    // Wine reuses process ids quickly, so the name carries the tick count and a counter too.
    static int counter = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%ssorivel-%lu-%lu-%d\\", temp, GetCurrentProcessId(),
             GetTickCount(), ++counter);
    MakeFolders(name);
    return name;
}

void WriteTestFile(const std::string& path, const std::string& bytes) {
    MakeFolders(path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void RemoveTestFile(const std::string& path) {
    DeleteFileA(path.c_str());
}

bool NoOneHoldsTestFile(const std::string& path) {
    // An open without sharing fails while any other handle to the file is open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

#else
#include "tests/native/standin.h"

std::string NewTestRoot() {
    static int counter = 0;
    StandinClearFiles();
    return "C:\\sorivel-test-" + std::to_string(++counter) + "\\";
}

void WriteTestFile(const std::string& path, const std::string& bytes) {
    StandinPutFile(path, bytes);
}

void RemoveTestFile(const std::string& path) {
    StandinRemoveFile(path);
}

bool NoOneHoldsTestFile(const std::string&) {
    return StandinOpenFileCount() == 0;
}
#endif

// The same calls serve both builds: the stand-in answers them from its in-memory files.
std::string ReadTestFile(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bytes.append(chunk, read);
    }
    CloseHandle(file);
    return bytes;
}
