#include "lyrictool/files.h"
#include <windows.h>
#include <set>
#include <tuple>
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

std::string HeldOpen(const std::string& path) {
    return "another program has " + path +
           " open (a player playing it?): close it or let it play another song, then try again";
}

bool ReadWholeFile(const std::string& path, unsigned limit, std::string* bytes, std::string* why) {
    bytes->clear();
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        bool held = GetLastError() == ERROR_SHARING_VIOLATION;
        *why = held ? HeldOpen(path) : "cannot open " + path + ": " + LastErrorText();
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

int CompareNames(const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, Widen(a).c_str(), -1, Widen(b).c_str(),
                          -1) -
           CSTR_EQUAL;
}

bool SameName(const std::string& a, const std::string& b) {
    return CompareNames(a, b) == 0;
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

bool FileIdOf(const std::string& path, FileId* id) {
    // No access asked: the identity is read even of a file another program holds locked.
    HANDLE handle =
        CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok || (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0)) {
        return false;
    }
    *id = FileId(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    return true;
}

namespace {
struct FolderWalk {
    void (*Found)(const std::string& path, void* context);
    void* Context;
    std::set<FileId> Entered;
    std::vector<std::string> Linked; // folders reached through a link, walked last
};

// Each folder is entered once, however many links lead to it, so a link to a parent cannot make
// the walk loop nor a link to a sibling list its files twice. A folder whose identity is unknown
// is entered unless a link led to it, since only links can close a loop.
bool FirstEntry(FolderWalk* walk, const std::string& folder, bool linked) {
    FileId id;
    return FileIdOf(folder, &id) ? walk->Entered.insert(id).second : !linked;
}

void WalkFolder(FolderWalk* walk, const std::string& folder) {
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
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            walk->Found(folder + name, walk->Context);
        } else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            walk->Linked.push_back(folder + name + "\\");
        } else {
            folders.push_back(folder + name + "\\");
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    for (const std::string& f : folders) {
        if (FirstEntry(walk, f, false)) {
            WalkFolder(walk, f);
        }
    }
}
} // namespace

void FindFilesUnder(const std::string& folder,
                    void (*found)(const std::string& path, void* context), void* context) {
    FolderWalk walk = {found, context, {}, {}};
    FirstEntry(&walk, folder, false);
    WalkFolder(&walk, folder);
    // A folder inside the tree keeps its own path even when a link to it comes first; the
    // folders behind links (and the links found below them) follow once the tree is done.
    for (size_t i = 0; i < walk.Linked.size(); ++i) {
        std::string linked = walk.Linked[i];
        if (FirstEntry(&walk, linked, true)) {
            WalkFolder(&walk, linked);
        }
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

namespace {
// The file a replacement must keep whole: where it really is (through symbolic links), its
// attributes, and how many names (hard links) it has.
struct Target {
    std::wstring Place;
    DWORD Attributes;
    DWORD Links;
};

// Attributes a replacement carries over; read-only files are refused before this, and the rest
// (compression, encryption, reparse points) belong to the file system, not to the content.
const DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Why the file cannot be opened for the change, from the last error.
std::string CannotChange(const std::string& path) {
    std::string reason = HeldByAnother(GetLastError())
                             ? HeldOpen(path)
                             : "cannot change " + path + ": " + LastErrorText();
    return reason + "; nothing was changed";
}

// The path a handle's file has once every link is followed. The call came with Windows Vista
// and is looked up at run time; without it (no symbolic links there either) the path stays.
typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPWSTR, DWORD, DWORD);
std::wstring FinalPath(HANDLE file, const std::wstring& path) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FinalPathFunction finalPath =
        kernel ? reinterpret_cast<FinalPathFunction>(
                     reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")))
               : nullptr;
    if (!finalPath) {
        return path;
    }
    std::vector<wchar_t> name(MAX_PATH);
    DWORD n = finalPath(file, name.data(), static_cast<DWORD>(name.size()), 0);
    if (n >= name.size()) {
        name.resize(n + 1);
        n = finalPath(file, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    if (n == 0 || n >= name.size()) {
        return path;
    }
    std::wstring place(name.data(), n);
    // "\\?\C:\..." and "\\?\UNC\server\...": the plain forms serve the calls that follow.
    if (place.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        return L"\\" + place.substr(7);
    }
    return place.compare(0, 4, L"\\\\?\\") == 0 ? place.substr(4) : place;
}

// Opens the file as the replacement will: false with `why` when another program holds it open
// without letting others write or remove it, as a player holds the song it plays.
bool InspectTarget(const std::string& path, Target* target, std::string* why) {
    std::wstring wide = Widen(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = CannotChange(path);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info)) {
        target->Attributes = info.dwFileAttributes;
        target->Links = info.nNumberOfLinks;
    }
    target->Place = FinalPath(file, wide);
    CloseHandle(file);
    return true;
}

bool ReadAll(HANDLE file, size_t size, std::string* bytes) {
    bytes->assign(size, '\0');
    size_t at = 0;
    while (at < size) {
        DWORD chunk = size - at > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size - at);
        DWORD read = 0;
        if (!ReadFile(file, &(*bytes)[at], chunk, &read, nullptr) || read != chunk) {
            return false;
        }
        at += chunk;
    }
    return true;
}

// The file's whole content is `bytes`: its size, and every byte read from its start.
bool ReadsBackAs(HANDLE file, const std::string& bytes) {
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    LONG start = 0;
    std::string again;
    return size != INVALID_FILE_SIZE && high == 0 && size == bytes.size() &&
           SetFilePointer(file, 0, &start, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadAll(file, size, &again) && again == bytes;
}

// A new file in `folder` (empty: the current folder, else ending in a separator) under a name
// no file there has, open for writing and reading back, and shared with no one until closed.
// CREATE_NEW takes the name and opens the file in one step, so no other program can take the
// name in between, and no second open is needed. INVALID_HANDLE_VALUE with the last error set
// when the folder takes no new file.
HANDLE MakeTemporaryFile(const std::wstring& folder, std::wstring* name) {
    // Numbers are drawn in turn from a start that differs between processes; a name taken
    // (by another run, or a temporary file a crash left behind) moves on to the next.
    static unsigned next = GetTickCount() ^ (GetCurrentProcessId() << 4);
    for (unsigned tries = 0; tries < 0x10000u; ++tries) {
        wchar_t leaf[16];
        wsprintfW(leaf, L"slt%04X.tmp", next++ & 0xFFFFu);
        *name = folder + leaf;
        HANDLE file = CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE ||
            (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
             error != ERROR_SHARING_VIOLATION)) {
            return file;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Puts `bytes` in the place of the file's content from `from` on, and reads it back.
bool Overwrite(HANDLE file, const std::string& bytes, size_t from) {
    LONG high = 0;
    std::string again;
    return SetFilePointer(file, static_cast<LONG>(from), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER &&
           WriteAll(file, bytes.substr(from)) && SetEndOfFile(file) && FlushFileBuffers(file) &&
           SetFilePointer(file, static_cast<LONG>(from), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER &&
           ReadAll(file, bytes.size() - from, &again) && again == bytes.substr(from);
}

// A file with more than one name is written in place: a new file renamed over one name would
// part it from the others. Only the bytes from the first that changes are written (for a song,
// the tags at its end), and the old ones are put back when the check fails.
bool WriteInPlace(const std::string& path, const Target& target, const std::string& bytes,
                  TemporaryFileCheck check, std::string* why) {
    HANDLE file = CreateFileW(target.Place.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = CannotChange(path);
        return false;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    std::string old;
    if (size == INVALID_FILE_SIZE || high != 0 || !ReadAll(file, size, &old)) {
        CloseHandle(file);
        *why = "cannot read " + path + " again: " + LastErrorText() + "; nothing was changed";
        return false;
    }
    size_t from = 0;
    while (from < old.size() && from < bytes.size() && old[from] == bytes[from]) {
        ++from;
    }
    bool written = Overwrite(file, bytes, from);
    CloseHandle(file);
    std::string refused;
    if (written && (!check || check(path, &refused))) {
        return true;
    }
    file = CreateFileW(target.Place.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool restored = file != INVALID_HANDLE_VALUE && Overwrite(file, old, from);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    std::string what = written ? refused : "cannot write " + path + " in place";
    *why = restored ? what
                    : what + "; it could not be put back as it was, so keep a copy of "
                             "it before you try again";
    return false;
}
} // namespace

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     TemporaryFileCheck check, std::string* why, std::string* kept) {
    Target target = {Widen(path), INVALID_FILE_ATTRIBUTES, 1};
    if (kept) {
        kept->clear();
    }
    if (replace && FileExists(path)) {
        if (!InspectTarget(path, &target, why)) {
            return false;
        }
        if (target.Links > 1) {
            if (!WriteInPlace(path, target, bytes, check, why)) {
                return false;
            }
            if (kept) {
                *kept = "written in place, so that its " + std::to_string(target.Links) +
                        " hard links keep sharing it";
            }
            return true;
        }
    }
    // Through a symbolic link, the file it leads to is replaced, and the link stays.
    std::string place = Utf8Of(target.Place);
    std::string folder = FolderOf(place);
    if (!folder.empty() && folder.back() == '/') {
        folder.back() = '\\'; // a Unix path under Wine; the system adds a backslash otherwise
    }
    std::wstring temporary;
    HANDLE file = MakeTemporaryFile(Widen(folder), &temporary);
    if (file == INVALID_HANDLE_VALUE) {
        std::string shown = folder.empty() ? std::string(".") : folder;
        *why = "cannot make a temporary file in " + shown + ": " + LastErrorText() +
               "; nothing was changed";
        return false;
    }
    std::string name = Utf8Of(temporary);
    bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
    std::string error = written ? std::string() : LastErrorText();
    // Read back through the handle that wrote it, so the file is opened only once.
    bool readBack = written && ReadsBackAs(file, bytes);
    CloseHandle(file);
    if (!written) {
        return Fail(name, why,
                    "cannot write the temporary file " + name + " (" + error +
                        "; is the disk full?); nothing was changed");
    }
    if (!readBack) {
        return Fail(name, why,
                    "the temporary file " + name +
                        " does not read back as written; nothing was changed");
    }
    if (check && !check(name, why)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    bool attributesKept = true;
    if (target.Attributes != INVALID_FILE_ATTRIBUTES && (target.Attributes & KeptAttributes)) {
        attributesKept =
            SetFileAttributesW(temporary.c_str(), target.Attributes & KeptAttributes) != 0;
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary.c_str(), target.Place.c_str(), flags)) {
        std::string reason = LastErrorText();
        if (!replace && FileExists(path)) {
            reason = "it exists already";
        }
        // Opened by another program since it was looked at.
        Target again = target;
        std::string held;
        if (replace && !InspectTarget(path, &again, &held)) {
            return Fail(name, why, held);
        }
        return Fail(name, why,
                    "cannot put " + path + " in place: " + reason + "; nothing was changed");
    }
    if (kept && !SameName(FullPathOf(path), place)) {
        *kept = "a link to " + place + ", which was changed; the link stays";
    }
    if (kept && !attributesKept) {
        *kept = "its attributes (hidden, system, archive) could not be set again";
    }
    return true;
}
