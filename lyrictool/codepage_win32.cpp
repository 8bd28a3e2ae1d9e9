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
// the program then converts without it. The forms as the system numbers them.
typedef int(WINAPI* NormalizeFunction)(int, LPCWSTR, int, LPWSTR, int);
const int ComposedForm = 1;   // NormalizationC
const int DecomposedForm = 2; // NormalizationD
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
bool Normalize(int form, const WideText& wide, WideText* out) {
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
bool ToBytes(UINT page, const WideText& wide, std::string* bytes, bool* usedDefault) {
    BOOL used = FALSE;
    DWORD tried = WC_NO_BEST_FIT_CHARS;
    int size = Narrow(page, tried, wide, nullptr, 0, &used);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        tried = 0;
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
    return Normalize(ComposedForm, back, &a) && Normalize(ComposedForm, wide, &b) && a == b;
}

// The exact bytes of `wide` in the code page: the same characters when read back, or, with
// `composed`, the same text once both are composed.
bool ExactBytes(UINT page, const WideText& wide, const WideText& meant, bool composed,
                std::string* out) {
    std::string bytes;
    bool usedDefault = false;
    if (!ToBytes(page, wide, &bytes, &usedDefault) || usedDefault ||
        !ReadsBackAs(page, bytes, meant, composed)) {
        return false;
    }
    out->append(bytes);
    return true;
}

int CountBits(unsigned mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) {
        ++n;
    }
    return n;
}

// One character (one or two UTF-16 units) in the code page: as it stands, or as a letter the code
// page holds followed by combining marks it holds, the letter composed from the base and as many
// of the marks as the code page has a letter for. Lyric sites give precomposed letters, and a
// code page such as Vietnamese holds 'ệ' only as 'ê' and a dot below.
bool CharacterBytes(UINT page, const WideText& character, std::string* out) {
    if (ExactBytes(page, character, character, false, out)) {
        return true;
    }
    WideText parts;
    const size_t mostMarks = 4;
    if (!Normalize(DecomposedForm, character, &parts) || parts.size() < 2 ||
        parts.size() > mostMarks + 1) {
        return false;
    }
    unsigned marks = static_cast<unsigned>(parts.size() - 1);
    for (int want = static_cast<int>(marks); want >= 0; --want) {
        for (unsigned mask = 0; mask < (1u << marks); ++mask) {
            if (CountBits(mask) != want) {
                continue;
            }
            WideText head(1, parts[0]), letter, rest;
            for (unsigned m = 0; m < marks; ++m) {
                ((mask >> m) & 1 ? head : rest).push_back(parts[m + 1]);
            }
            if (!Normalize(ComposedForm, head, &letter) || letter.size() != 1) {
                continue;
            }
            letter.insert(letter.end(), rest.begin(), rest.end());
            if (ExactBytes(page, letter, character, true, out)) {
                return true;
            }
        }
    }
    return false;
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
    if (!IsValidCodePage(page)) {
        return false;
    }
    if (ExactBytes(page, wide, wide, false, out)) {
        return true;
    }
    // Character by character, composed first (text written decomposed then finds its letters),
    // each as the code page can hold it, '?' for one it cannot.
    WideText text;
    if (!Normalize(ComposedForm, wide, &text)) {
        text = wide;
    }
    std::string bytes;
    bool missing = false;
    for (size_t i = 0; i < text.size();) {
        size_t units = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
        WideText character(text.begin() + static_cast<long>(i),
                           text.begin() + static_cast<long>(i + units));
        if (!CharacterBytes(page, character, &bytes)) {
            missing = true;
            bytes += '?';
        }
        i += units;
    }
    if (missing ? !replace : !ReadsBackAs(page, bytes, wide, true)) {
        return false;
    }
    out->append(bytes);
    return true;
}
