// Native stand-in for the system's code pages: every code page behaves as Windows-1252, which
// is enough for the sanitizer tests and the fuzz targets to walk every path of the converter.
// The real code pages are tested under Wine, where the system converts.
#include "lyrictool/codepage.h"

namespace {
// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
const unsigned Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int ByteOf(unsigned point) {
    if (point < 0x80 || (point >= 0xA0 && point <= 0xFF)) {
        return static_cast<int>(point);
    }
    for (int i = 0; i < 32; ++i) {
        if (Cp1252High[i] != 0 && Cp1252High[i] == point) {
            return 0x80 + i;
        }
    }
    return -1;
}
} // namespace

bool EncodeInCodePage(int, const unsigned* points, size_t count, bool replace, std::string* out) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        int b = ByteOf(points[i]);
        if (b < 0) {
            if (!replace) {
                return false;
            }
            b = '?';
        }
        bytes += static_cast<char>(b);
    }
    out->append(bytes);
    return true;
}
