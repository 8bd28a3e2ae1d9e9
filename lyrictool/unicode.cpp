/*
 * Converts text through UTF-16 with Windows calls made twice, once to measure and once to fill;
 * empty, oversized or failed input gives an empty string.
 */
#include "lyrictool/unicode.h"
#include <windows.h>
#include <climits>

namespace {
std::wstring WideFrom(UINT codePage, const char* bytes, size_t size) {
    if (size == 0 || size > INT_MAX) {
        return std::wstring();
    }
    // The explicit size means no terminator is needed or counted, so zero bytes inside the text
    // survive.
    int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (n <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &wide[0], n);
    return wide;
}
} // namespace

std::wstring Widen(const std::string& utf8) {
    return WideFrom(CP_UTF8, utf8.data(), utf8.size());
}

std::string Utf8Of(const wchar_t* text, size_t length) {
    // One UTF-16 unit becomes at most three UTF-8 bytes, so under this limit the byte count fits
    // an int.
    if (length == 0 || length > INT_MAX / 4) {
        return std::string();
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0) {
        return std::string();
    }
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

std::string Utf8Of(const std::wstring& text) {
    return Utf8Of(text.data(), text.size());
}

// Goes by way of UTF-16; a failed first step yields an empty string, which the second passes on as
// empty.
std::string Utf8FromCodePage(unsigned codePage, const std::string& bytes) {
    return Utf8Of(WideFrom(codePage, bytes.data(), bytes.size()));
}
