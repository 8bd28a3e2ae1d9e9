#include "lyrictool/files.h"
#include <windows.h>

std::string LastErrorText() {
    DWORD code = GetLastError();
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                     text[n - 1] == '.')) {
        --n;
    }
    std::string message(text, n);
    if (message.empty()) {
        message = "system error " + std::to_string(code);
    }
    return message;
}

bool ReadWholeFile(const std::string& path, unsigned limit, std::string* bytes, std::string* why) {
    bytes->clear();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = "cannot open " + path + ": " + LastErrorText();
        return false;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > limit) {
        CloseHandle(file);
        *why = path + " is too large (more than " + std::to_string(limit) + " bytes)";
        return false;
    }
    bytes->resize(size);
    DWORD read = 0;
    BOOL ok = size == 0 || ReadFile(file, &(*bytes)[0], size, &read, nullptr);
    CloseHandle(file);
    if (!ok || (size != 0 && read != size)) {
        *why = "cannot read " + path +
               (ok ? std::string(": it changed while read") : ": " + LastErrorText());
        bytes->clear();
        return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsReadOnlyFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

namespace {
bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        DWORD chunk =
            bytes.size() - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size() - at);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + at, chunk, &written, nullptr) || written != chunk) {
            return false;
        }
        at += chunk;
    }
    return true;
}

bool Fail(const std::string& temporary, std::string* why, const std::string& what) {
    *why = what;
    DeleteFileA(temporary.c_str());
    return false;
}
} // namespace

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     TemporaryFileCheck check, std::string* why) {
    std::string folder = FolderOf(path);
    if (!folder.empty() && folder.back() == '/') {
        folder.back() = '\\'; // a Unix path under Wine; the system adds a backslash otherwise
    }
    char temporary[MAX_PATH];
    // GetTempFileNameA makes the file, so no other program can take the name in between.
    if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "slt", 0, temporary)) {
        *why = "cannot make a temporary file in " + (folder.empty() ? std::string(".") : folder) +
               ": " + LastErrorText() + "; nothing was changed";
        return false;
    }
    std::string name = temporary;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Some systems hand out the name even when the folder takes no new file.
        return Fail(name, why,
                    "cannot make a temporary file in " + folder + ": " + LastErrorText() +
                        "; nothing was changed");
    }
    bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
    std::string error = written ? std::string() : LastErrorText();
    CloseHandle(file);
    if (!written) {
        return Fail(name, why,
                    "cannot write the temporary file " + name + " (" + error +
                        "; is the disk full?); nothing was changed");
    }
    std::string again;
    std::string readError;
    if (!ReadWholeFile(name, 0xFFFFFFFFu, &again, &readError) || again != bytes) {
        return Fail(name, why,
                    "the temporary file " + name +
                        " does not read back as written; nothing was changed");
    }
    if (check && !check(name, why)) {
        DeleteFileA(name.c_str());
        return false;
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(temporary, path.c_str(), flags)) {
        std::string reason = LastErrorText();
        if (!replace && FileExists(path)) {
            reason = "it exists already";
        }
        return Fail(name, why,
                    "cannot put " + path + " in place: " + reason + "; nothing was changed");
    }
    return true;
}
