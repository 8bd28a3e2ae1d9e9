#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>
#include "host/files.h"

std::string NewTestRoot() {
    return NewTempFolder("sorivel");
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
