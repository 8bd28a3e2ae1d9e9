// The floor the get benchmark divides by: for each song of a list, a bare open and a read of its
// tag area (the ID3v2 header and the tag it announces, and the last 128 bytes), nothing parsed.
// Prints the mean time per song in microseconds; each pass over the list is timed, the fastest
// of a few taken, so a busy moment of the machine does not pass for the floor.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {
double Now() {
    LARGE_INTEGER at, rate;
    QueryPerformanceCounter(&at);
    QueryPerformanceFrequency(&rate);
    return static_cast<double>(at.QuadPart) / static_cast<double>(rate.QuadPart);
}

std::wstring Widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    wide.resize(wide.size() - 1);
    return wide;
}

// Returns the bytes read, so that the reads cannot be left out.
unsigned ReadTagArea(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    unsigned char header[10] = {};
    DWORD got = 0, total = 0;
    ReadFile(file, header, sizeof header, &got, nullptr);
    total += got;
    if (got == 10 && header[0] == 'I' && header[1] == 'D' && header[2] == '3') {
        DWORD size = (header[6] & 0x7fu) << 21 | (header[7] & 0x7fu) << 14 |
                     (header[8] & 0x7fu) << 7 | (header[9] & 0x7fu);
        std::vector<char> tag(size > 0 ? size : 1);
        ReadFile(file, tag.data(), size, &got, nullptr);
        total += got;
    }
    char tail[128];
    SetFilePointer(file, -128, nullptr, FILE_END);
    ReadFile(file, tail, sizeof tail, &got, nullptr);
    total += got;
    CloseHandle(file);
    return total;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tag_floor LIST.txt (UTF-8 song paths, one a line)\n");
        return 2;
    }
    std::vector<std::wstring> songs;
    FILE* list = std::fopen(argv[1], "rb");
    if (!list) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, list)) {
        std::string path = line;
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) {
            path.pop_back();
        }
        if (!path.empty()) {
            songs.push_back(Widen(path));
        }
    }
    std::fclose(list);
    if (songs.empty()) {
        std::fprintf(stderr, "no songs listed\n");
        return 2;
    }
    double best = 0;
    unsigned long long bytes = 0;
    for (int pass = 0; pass < 5; ++pass) {
        double start = Now();
        for (const std::wstring& song : songs) {
            bytes += ReadTagArea(song);
        }
        double took = Now() - start;
        best = pass == 0 || took < best ? took : best;
    }
    std::printf("%.3f %llu\n", best * 1e6 / static_cast<double>(songs.size()), bytes);
    return 0;
}
