// The native stand-in: an in-memory file system, heap blocks of exactly the size asked for
// (so AddressSanitizer traps one byte past them), the lstr* calls and a small wsprintfA.
#include "standin.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {
struct StoredFile {
    std::string bytes;
    DWORD size; // what GetFileSize reports; reads stop at lead + bytes.size()
    DWORD lead; // zero bytes ahead of `bytes` that take no memory: large files cost nothing
};

// Points into the map's own entry instead of copying it. Storing other files does not move that
// entry, but a file has to stay stored for as long as a handle to it is open. Each handle keeps
// its own position.
struct OpenFile {
    const StoredFile* file;
    long long position;
};

std::map<std::string, StoredFile>& Files() {
    static std::map<std::string, StoredFile> files;
    return files;
}

std::string& OpenLog() {
    static std::string log;
    return log;
}

// Sizes of the blocks handed out and not yet released, so a check can bound an offset by them.
std::map<const void*, size_t>& Blocks() {
    static std::map<const void*, size_t> blocks;
    return blocks;
}

int failAllocations = 0;
int openFiles = 0;
// Set only where a call fails; a later success leaves the old value in place.
DWORD lastError = 0;
StandinMessageHandler messageHandler = nullptr;
StandinMissingFileHandler missingFileHandler = nullptr;

// Every handle-taking file call goes through here, so a failed open that the caller did not check
// ends the run at its first use.
OpenFile* AsOpen(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        abort(); // a reader used a handle it never got: a fault the tests must see
    }
    return static_cast<OpenFile*>(handle);
}

// Serves both GlobalAlloc and LocalAlloc: the zero-fill flag has the same value in the two
// families, so one test covers them.
void* Allocate(UINT flags, size_t bytes) {
    if (failAllocations > 0) {
        --failAllocations;
        return nullptr;
    }
    // Exactly the size asked for: one byte more would hide an over-read.
    void* block = malloc(bytes == 0 ? 1 : bytes);
    if (block && (flags & GMEM_ZEROINIT)) {
        memset(block, 0, bytes == 0 ? 1 : bytes);
    }
    if (block) {
        // Records the size asked for, so a zero-byte block is listed as 0 although one byte was
        // allocated.
        Blocks()[block] = bytes;
    }
    return block;
}

// The entry goes before the memory does, so the map never lists a freed address. Null passes
// through harmlessly.
void Release(void* block) {
    Blocks().erase(block);
    free(block);
}
} // namespace

void StandinPutFile(const std::string& name, const std::string& bytes) {
    Files()[name] = StoredFile{bytes, static_cast<DWORD>(bytes.size()), 0};
}

// With 10 bytes and a size of 100, GetFileSize answers 100, while a read of 100 from the start
// succeeds with a count of 10.
void StandinPutShortFile(const std::string& name, const std::string& bytes, DWORD size) {
    Files()[name] = StoredFile{bytes, size, 0};
}

void StandinPutLargeFile(const std::string& name, DWORD lead, const std::string& bytes,
                         DWORD size) {
    Files()[name] = StoredFile{bytes, size, lead};
}

void StandinRemoveFile(const std::string& name) {
    Files().erase(name);
}

// Empties the open log as well, but leaves the handlers, the pending allocation failures and the
// open-file count as they are.
void StandinClearFiles() {
    Files().clear();
    OpenLog().clear();
}

const std::string& StandinOpenLog() {
    return OpenLog();
}

void StandinFailAllocations(int count) {
    failAllocations = count;
}

int StandinOpenFileCount() {
    return openFiles;
}

// Matches the start address of a block only; a pointer into its middle gives 0.
size_t StandinBlockSize(const void* block) {
    auto found = Blocks().find(block);
    return found == Blocks().end() ? 0 : found->second;
}

void StandinSetMessageHandler(StandinMessageHandler handler) {
    messageHandler = handler;
}

void StandinSetMissingFileHandler(StandinMissingFileHandler handler) {
    missingFileHandler = handler;
}

HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
    // Logged before the lookup, so names that fail to open are listed too.
    OpenLog() += name;
    OpenLog() += '\n';
    auto found = Files().find(name);
    if (found == Files().end() && missingFileHandler) {
        missingFileHandler(name);
        // Looks again because the handler may just have stored the file; the earlier result would
        // still say it is absent.
        found = Files().find(name);
    }
    if (found == Files().end()) {
        lastError = 2; // ERROR_FILE_NOT_FOUND
        return INVALID_HANDLE_VALUE;
    }
    ++openFiles;
    return new OpenFile{&found->second, 0};
}

DWORD GetFileSize(HANDLE file, LPDWORD high) {
    if (high) {
        *high = 0;
    }
    return AsOpen(file)->file->size;
}

// FILE_BEGIN uses the base of 0. FILE_END counts from the reported size, not from the last
// readable byte: size 1000 and distance -128 give 872.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
    OpenFile* open = AsOpen(file);
    long long base = 0;
    if (method == FILE_CURRENT) {
        base = open->position;
    } else if (method == FILE_END) {
        base = open->file->size;
    }
    long long target = base + distance;
    // With a high part, the distance is the unsigned low half of a 64-bit offset. The cast stops
    // its sign from spreading over the high half: high 0 and low 0x80000000 mean 2147483648
    // forward, not backward.
    if (distanceHigh) {
        target =
            base + ((static_cast<long long>(*distanceHigh) << 32) | static_cast<DWORD>(distance));
    }
    if (target < 0) {
        lastError = 131; // ERROR_NEGATIVE_SEEK: the position stays where it was
        return INVALID_SET_FILE_POINTER;
    }
    open->position = target;
    return static_cast<DWORD>(target);
}

// A short read still returns TRUE, so callers learn of it only from the count. The arithmetic is
// 64-bit because the lead plus the stored bytes can pass the DWORD range.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, void*) {
    OpenFile* open = AsOpen(file);
    const StoredFile* stored = open->file;
    long long end =
        static_cast<long long>(stored->lead) + static_cast<long long>(stored->bytes.size());
    long long available = end - open->position;
    // A seek may leave the position beyond the readable end; such a read gives 0 bytes.
    if (available < 0) {
        available = 0;
    }
    DWORD taken = static_cast<DWORD>(available < count ? available : count);
    char* out = static_cast<char*>(buffer);
    // Takes at most two passes, one for the zero lead and one for the stored bytes. With a lead of
    // 1000, a read of 20 at 990 first clears 10 bytes, then copies the first 10 stored ones.
    for (DWORD done = 0; done < taken;) {
        long long at = open->position + done;
        DWORD run = taken - done;
        if (at < stored->lead) {
            if (stored->lead - at < run) {
                run = static_cast<DWORD>(stored->lead - at);
            }
            memset(out + done, 0, run);
        } else {
            memcpy(out + done, stored->bytes.data() + (at - stored->lead), run);
        }
        done += run;
    }
    open->position += taken;
    if (read) {
        *read = taken;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    delete AsOpen(handle);
    --openFiles;
    return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    return Allocate(flags, bytes);
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Release(block);
    return nullptr;
}

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    return Allocate(flags, bytes);
}

HLOCAL LocalFree(HLOCAL block) {
    Release(block);
    return nullptr;
}

LPSTR lstrcpyA(LPSTR to, LPCSTR from) {
    return strcpy(to, from);
}

// `max` includes the terminator: 5 with "Hello" gives "Hell". At 0 or below nothing is written,
// not even the terminator.
LPSTR lstrcpynA(LPSTR to, LPCSTR from, int max) {
    if (max <= 0) {
        return to;
    }
    int i = 0;
    for (; i < max - 1 && from[i]; ++i) {
        to[i] = from[i];
    }
    to[i] = '\0';
    return to;
}

LPSTR lstrcatA(LPSTR to, LPCSTR from) {
    return strcat(to, from);
}

int lstrlenA(LPCSTR text) {
    return text ? static_cast<int>(strlen(text)) : 0;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
    return strcmp(a, b);
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
    return strcasecmp(a, b);
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
    // Like the real call, the output is limited to 1024 bytes with the terminator.
    const int limit = 1024;
    va_list args;
    va_start(args, format);
    int n = 0;
    auto put = [&](char c) {
        // Text past the limit is dropped while parsing goes on, so at most 1023 characters and the
        // terminator are written, and the return value counts only what was stored.
        if (n < limit - 1) {
            out[n++] = c;
        }
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        ++p;
        char number[16];
        // The letter must follow the percent sign directly: a width such as %02d reaches the
        // default case and aborts.
        switch (*p) {
        case 's':
            // A null string prints as nothing.
            for (const char* s = va_arg(args, const char*); s && *s; ++s) {
                put(*s);
            }
            break;
        case 'd':
            snprintf(number, sizeof number, "%d", va_arg(args, int));
            for (char* s = number; *s; ++s) {
                put(*s);
            }
            break;
        case 'u':
            snprintf(number, sizeof number, "%u", va_arg(args, unsigned));
            for (char* s = number; *s; ++s) {
                put(*s);
            }
            break;
        case 'c':
            put(static_cast<char>(va_arg(args, int)));
            break;
        case '%':
            put('%');
            break;
        default:
            abort(); // a conversion the stand-in does not know: the test must say so
        }
        if (!*p) {
            break;
        }
    }
    out[n] = '\0';
    va_end(args);
    return n;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return messageHandler ? messageHandler(window, message, wParam, lParam) : 0;
}

// Delivered at once on the caller's thread, not queued: the handler has finished before this
// returns, and its answer is dropped.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (messageHandler) {
        messageHandler(window, message, wParam, lParam);
    }
    return TRUE;
}

DWORD GetLastError() {
    return lastError;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    // Recursive, so a thread already inside may enter again; it must then leave as many times as
    // it entered.
    section->Mutex = new std::recursive_mutex;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    static_cast<std::recursive_mutex*>(section->Mutex)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    static_cast<std::recursive_mutex*>(section->Mutex)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    delete static_cast<std::recursive_mutex*>(section->Mutex);
    section->Mutex = nullptr;
}

LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin stores the value it found in `comparand`; on a match the two are
    // already equal. With 5 in the target and a comparand of 3, the target stays 5 and 5 is
    // returned.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand; // the value found, as the platform call answers
}

DWORD GetCurrentThreadId() {
    static std::atomic<DWORD> next{1};
    // Drawn once per thread, at its first call, and kept for that thread's life.
    thread_local DWORD id = next++;
    return id;
}

DWORD GetTickCount() {
    using namespace std::chrono;
    // Keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction of two
    // readings still gives the elapsed time across one wrap.
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
    // The handles are not looked at, so the full time passes even if one of them is signalled.
    Sleep(milliseconds);
    return 0x102; // WAIT_TIMEOUT
}

BOOL PeekMessageA(MSG*, HWND, UINT, UINT, UINT) {
    return FALSE;
}
