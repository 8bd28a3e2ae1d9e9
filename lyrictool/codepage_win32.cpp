#include "lyrictool/codepage.h"
#include <windows.h>
#include <vector>

namespace {
typedef std::vector<WCHAR> WideText;

void AppendUtf16(unsigned point, WideText* wide) {
    if (point >= 0x10000 && point <= 0x10FFFF) {
        point -= 0x10000;
        wide->push_back(static_cast<WCHAR>(0xD800 + (point >> 10)));
        wide->push_back(static_cast<WCHAR>(0xDC00 + (point & 0x3FF)));
    } else {
        wide->push_back(static_cast<WCHAR>(point > 0xFFFF ? 0xFFFD : point));
    }
}

// The system's Unicode normalisation, looked up at run time: systems before it have none, and
// the program then converts without it.
typedef int(WINAPI* NormalizeFunction)(NORM_FORM, LPCWSTR, int, LPWSTR, int);
NormalizeFunction Normalizer() {
    static NormalizeFunction function = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (kernel) {
            function = reinterpret_cast<NormalizeFunction>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "NormalizeString")));
        }
    }
    return function;
}

// `wide` in normalisation form `form`; false when the system cannot normalise it.
bool Normalize(NORM_FORM form, const WideText& wide, WideText* out) {
    NormalizeFunction normalize = Normalizer();
    if (!normalize || wide.empty()) {
        return false;
    }
    int size = normalize(form, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    // The first answer is an estimate; a second try gets the size the first one asked for.
    for (int attempt = 0; attempt < 2 && size > 0; ++attempt) {
        out->assign(static_cast<size_t>(size), 0);
        int n = normalize(form, wide.data(), static_cast<int>(wide.size()), out->data(), size);
        if (n > 0) {
            out->resize(static_cast<size_t>(n));
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        size = -n;
    }
    return false;
}

int Narrow(UINT codePage, DWORD flags, const WideText& wide, char* out, int size,
           BOOL* usedDefault) {
    return WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out,
                               size, "?", usedDefault);
}

// The code page's bytes for `wide`; `usedDefault` tells whether a character became '?'. Best-fit
// mappings ("a" for "a with macron") would change the words; some code pages refuse the flag,
// and for those the round trip of the caller still finds every change.
bool ToBytes(UINT page, DWORD flags, const WideText& wide, std::string* bytes, bool* usedDefault) {
    BOOL used = FALSE;
    DWORD tried = flags | WC_NO_BEST_FIT_CHARS;
    int size = Narrow(page, tried, wide, nullptr, 0, &used);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        tried = flags;
        size = Narrow(page, tried, wide, nullptr, 0, &used);
    }
    if (size <= 0) {
        return false;
    }
    bytes->assign(static_cast<size_t>(size), '\0');
    used = FALSE;
    if (Narrow(page, tried, wide, &(*bytes)[0], size, &used) != size) {
        return false;
    }
    *usedDefault = used != FALSE;
    return true;
}

bool ToWide(UINT page, const std::string& bytes, WideText* wide) {
    int size = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    wide->assign(static_cast<size_t>(n), 0);
    return MultiByteToWideChar(page, 0, bytes.data(), size, wide->data(), n) == n;
}

// True when the bytes read back as the same text: the same characters, or, when `composed`,
// the same text once both are composed (a letter written as its base and a combining mark).
bool ReadsBackAs(UINT page, const std::string& bytes, const WideText& wide, bool composed) {
    WideText back;
    if (!ToWide(page, bytes, &back)) {
        return false;
    }
    if (!composed) {
        return back == wide;
    }
    WideText a, b;
    return Normalize(NormalizationC, back, &a) && Normalize(NormalizationC, wide, &b) && a == b;
}
} // namespace

bool EncodeInCodePage(int codePage, const unsigned* points, size_t count, bool replace,
                      std::string* out) {
    if (count == 0) {
        return true;
    }
    UINT page = codePage == 0 ? GetOEMCP() : static_cast<UINT>(codePage);
    WideText wide;
    wide.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        AppendUtf16(points[i], &wide);
    }
    std::string bytes;
    bool usedDefault = false;
    if (!ToBytes(page, 0, wide, &bytes, &usedDefault)) {
        return false;
    }
    if (!usedDefault && ReadsBackAs(page, bytes, wide, false)) {
        out->append(bytes);
        return true;
    }
    // Lyric sites give precomposed letters; code pages such as Vietnamese hold some of them only
    // as a base letter and a combining mark. Decomposed, then composed as far as the code page
    // goes, the text reads the same.
    WideText decomposed;
    std::string composed;
    bool composedDefault = false;
    if (Normalize(NormalizationD, wide, &decomposed) &&
        ToBytes(page, WC_COMPOSITECHECK, decomposed, &composed, &composedDefault)) {
        if (!composedDefault && ReadsBackAs(page, composed, wide, true)) {
            out->append(composed);
            return true;
        }
        // With '?' for what is missing, the composed form keeps more of the letters; one that
        // changed text without a '?' is not used.
        if (composedDefault) {
            bytes = composed;
        }
    }
    if (!replace) {
        return false;
    }
    out->append(bytes);
    return true;
}
