#include "lyrictool/files.h"
#include <windows.h>
#include <vector>
#include "lyrictool/unicode.h"

std::string LastErrorText() {
    DWORD code = GetLastError();
    wchar_t text[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text / sizeof text[0], nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' ||
                     text[n - 1] == L'.')) {
        --n;
    }
    std::string message = Utf8Of(text, n);
    if (message.empty()) {
        message = "system error " + std::to_string(code);
    }
    return message;
}

bool ReadWholeFile(const std::string& path, unsigned limit, std::string* bytes, std::string* why) {
    bytes->clear();
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

namespace {
DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str());
}
} // namespace

bool FileExists(const std::string& path) {
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnlyFile(const std::string& path) {
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::string FullPathOf(const std::string& path) {
    std::wstring wide = Widen(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) {
        return std::string();
    }
    std::vector<wchar_t> full(n + 1);
    DWORD got = GetFullPathNameW(wide.c_str(), n + 1, full.data(), nullptr);
    return got == 0 || got > n ? std::string() : Utf8Of(full.data(), got);
}

std::string ProgramFile() {
    // Paths past MAX_PATH exist; the buffer grows until the name fits.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) {
            return std::string();
        }
        if (n < name.size()) {
            return Utf8Of(name.data(), n);
        }
        if (name.size() >= 32768) {
            return std::string();
        }
        name.resize(name.size() * 2);
    }
}

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

namespace {
// Position of the extension's dot, npos when the last name has none.
size_t ExtensionDot(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? std::string::npos
               : dot;
}
} // namespace

std::string Extension(const std::string& path) {
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) {
        return "";
    }
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return extension;
}

std::string WithExtension(const std::string& path, const char* extension) {
    size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

void FindFilesUnder(const std::string& folder,
                    void (*found)(const std::string& path, void* context), void* context) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(Widen(folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> folders;
    do {
        std::wstring wide = data.cFileName;
        if (wide == L"." || wide == L"..") {
            continue;
        }
        std::string name = Utf8Of(wide);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(folder + name + "\\");
        } else {
            found(folder + name, context);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    for (const std::string& f : folders) {
        FindFilesUnder(f, found, context);
    }
}

namespace {
// The wide text in the ANSI code page; false when a character has no exact form there.
bool AnsiOf(const std::wstring& wide, std::string* ansi) {
    ansi->clear();
    if (wide.empty()) {
        return true;
    }
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0) {
        return false;
    }
    ansi->assign(static_cast<size_t>(n), '\0');
    lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        &(*ansi)[0], n, nullptr, &lossy);
    // Some code pages take no WC_NO_BEST_FIT_CHARS; the round trip finds a best fit there too.
    return !lossy && Widen(Utf8FromCodePage(CP_ACP, *ansi)) == wide;
}
} // namespace

bool PluginPath(const std::string& path, std::string* ansi) {
    std::wstring wide = Widen(path);
    if (AnsiOf(wide, ansi)) {
        return true;
    }
    std::string lossy = *ansi;
    DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n > 0) {
        std::vector<wchar_t> shortName(n + 1);
        DWORD got = GetShortPathNameW(wide.c_str(), shortName.data(), n + 1);
        if (got > 0 && got <= n && AnsiOf(std::wstring(shortName.data(), got), ansi)) {
            return true;
        }
    }
    *ansi = lossy;
    return false;
}

std::string Utf8FromAnsi(const char* text) {
    return Utf8FromCodePage(CP_ACP, text);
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
    DeleteFileW(Widen(temporary).c_str());
    return false;
}
} // namespace

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     TemporaryFileCheck check, std::string* why) {
    std::string folder = FolderOf(path);
    if (!folder.empty() && folder.back() == '/') {
        folder.back() = '\\'; // a Unix path under Wine; the system adds a backslash otherwise
    }
    wchar_t temporary[MAX_PATH];
    // GetTempFileNameW makes the file, so no other program can take the name in between.
    if (!GetTempFileNameW(Widen(folder.empty() ? "." : folder).c_str(), L"slt", 0, temporary)) {
        *why = "cannot make a temporary file in " + (folder.empty() ? std::string(".") : folder) +
               ": " + LastErrorText() + "; nothing was changed";
        return false;
    }
    std::string name = Utf8Of(std::wstring(temporary));
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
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
        DeleteFileW(temporary);
        return false;
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary, Widen(path).c_str(), flags)) {
        std::string reason = LastErrorText();
        if (!replace && FileExists(path)) {
            reason = "it exists already";
        }
        return Fail(name, why,
                    "cannot put " + path + " in place: " + reason + "; nothing was changed");
    }
    return true;
}
