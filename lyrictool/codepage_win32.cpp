#include "lyrictool/codepage.h"
#include <windows.h>
#include <vector>

namespace {
void AppendUtf16(unsigned point, std::vector<WCHAR>* wide) {
    if (point >= 0x10000 && point <= 0x10FFFF) {
        point -= 0x10000;
        wide->push_back(static_cast<WCHAR>(0xD800 + (point >> 10)));
        wide->push_back(static_cast<WCHAR>(0xDC00 + (point & 0x3FF)));
    } else {
        wide->push_back(static_cast<WCHAR>(point > 0xFFFF ? 0xFFFD : point));
    }
}

int Narrow(UINT codePage, DWORD flags, const std::vector<WCHAR>& wide, char* out, int size,
           BOOL* usedDefault) {
    return WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out,
                               size, "?", usedDefault);
}
} // namespace

bool EncodeInCodePage(int codePage, const unsigned* points, size_t count, bool replace,
                      std::string* out) {
    if (count == 0) {
        return true;
    }
    UINT page = codePage == 0 ? GetOEMCP() : static_cast<UINT>(codePage);
    std::vector<WCHAR> wide;
    wide.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        AppendUtf16(points[i], &wide);
    }
    // Best-fit mappings ("a" for "a with macron") would change the words; some code pages refuse
    // the flag, and for those the round trip below still finds every change.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    int size = Narrow(page, flags, wide, nullptr, 0, &usedDefault);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        size = Narrow(page, flags, wide, nullptr, 0, &usedDefault);
    }
    if (size <= 0) {
        return false;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    usedDefault = FALSE;
    if (Narrow(page, flags, wide, &bytes[0], size, &usedDefault) != size) {
        return false;
    }
    // Exact only when the bytes read back as the same characters.
    bool exact = !usedDefault;
    if (exact) {
        int back = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
        std::vector<WCHAR> again(static_cast<size_t>(back > 0 ? back : 0));
        if (back <= 0 ||
            MultiByteToWideChar(page, 0, bytes.data(), size, again.data(), back) != back ||
            again != wide) {
            exact = false;
        }
    }
    if (!exact && !replace) {
        return false;
    }
    out->append(bytes);
    return true;
}
