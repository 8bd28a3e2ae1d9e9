#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>
#include "host/files.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::wstring ProgramRoot;

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void RemoveProgramRoot() {
    RemoveTree(ProgramRoot);
}

// Every name on the path below the temporary folder is an 8.3 name of its own, so Wine makes no
// short name for it. Wine hashes a long name into a short one, and with many folders side by
// side two can share one: a short path through such a folder may lead to its twin, and a song
// the tests name by its short path is then not found.
//
// The test program's own folder in the temporary folder, made on first use and removed with
// everything in it when the program ends. Test programs run side by side in one Wine prefix:
// CreateDirectoryA fails for a name that exists, so a folder it makes belongs to this program.
const std::string& TestProgramRoot() {
    static std::string root;
    if (!root.empty()) {
        return root;
    }
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (DWORD attempt = 0; root.empty(); ++attempt) {
        if (attempt == 4096) {
            fprintf(stderr, "cannot make a test folder in %s\n", temp);
            abort();
        }
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%sSV%06lX", temp,
                 static_cast<unsigned long>((seed + attempt * 40503u) & 0xFFFFFF));
        if (CreateDirectoryA(name, nullptr)) {
            root = std::string(name) + "\\";
            ProgramRoot.assign(name, name + strlen(name)); // the temporary folder is ASCII
            atexit(RemoveProgramRoot);
        }
    }
    return root;
}
} // namespace

std::string NewTestRoot() {
    static unsigned counter = 0;
    char name[16];
    snprintf(name, sizeof name, "%X\\", ++counter);
    std::string root = TestProgramRoot() + name;
    MakeFolders(root);
    return root;
}

void WriteTestFile(const std::string& path, const std::string& bytes) {
    WriteWholeFile(path, bytes);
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

std::string ReadTestFile(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

#else
#include "tests/native/standin.h"
#include <windows.h>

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
// The stand-in answers the same calls from its in-memory files.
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
#endif

std::string MpegAudio(int frames) {
    // Header FF FB 90 00: MPEG 1, layer III, no CRC, 128 kbit/s, 44.1 kHz, no padding; the frame
    // is 144 * 128000 / 44100 = 417 bytes long.
    std::string frame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    std::string audio;
    for (int i = 0; i < frames; ++i) {
        audio += frame;
    }
    return audio;
}
