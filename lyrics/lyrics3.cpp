// Lyrics3 v2 tags: the lyric field of the tag block that ends in front of the 15-byte footer.
#include "lyrics/lyrics3.h"
#include "lyrics/time_tags.h"
#include "lyrics/timeline.h"

namespace {
const int Id3v1Size = 128;
const int FooterSize = 15;
const int MarkerSize = 11;     // "LYRICSBEGIN", where the first field begins
const int FieldHeaderSize = 8; // name (3 bytes) and data length (5 digits)

// Moves to `back` bytes before the end of the file. A position before the start of the file
// fails and leaves the position where it was; the reader then fails at once rather than read
// from there. Every distance lies within the file's last megabyte, so no high word is passed;
// a real position of 4 GiB less one byte would read as a failure too, which costs nothing.
bool SeekFromEnd(HANDLE file, int back) {
    return SetFilePointer(file, -back, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
}

bool ReadExactly(HANDLE file, char* buffer, int count) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(count), &read, nullptr)) {
        return false;
    }
    return read == static_cast<DWORD>(count);
}

// Compares `count` bytes at `bytes` with `expected` without changing the bytes: they are copied
// into a terminated local text first.
bool SameText(const char* bytes, int count, const char* expected) {
    char copy[16];
    if (count >= static_cast<int>(sizeof copy)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        copy[i] = bytes[i];
    }
    copy[count] = '\0';
    return lstrcmpA(copy, expected) == 0;
}

bool AllDigits(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(static_cast<unsigned char>(bytes[i]))) {
            return false;
        }
    }
    return true;
}

// A field name is three capital letters; a length that was damaged lands the walk on data,
// which seldom reads as one.
bool IsFieldName(const char* bytes) {
    for (int i = 0; i < 3; ++i) {
        if (bytes[i] < 'A' || bytes[i] > 'Z') {
            return false;
        }
    }
    return true;
}

bool IsLyricFieldHeader(const char* bytes) {
    return bytes[0] == 'L' && bytes[1] == 'Y' && bytes[2] == 'R' && AllDigits(bytes + 3, 5);
}

const int NoLyricField = -1;
const int WalkBroken = -2;

// Position of the lyric field's header, found by walking the fields from the first one by their
// names and lengths, so that a lyric field's header inside another field's data is passed over.
// NoLyricField when the walk ends at the end of the fields without one; WalkBroken when a
// header is damaged or a field other than the lyric runs past the end of the fields.
int WalkToLyricField(const char* block, int size) {
    int p = MarkerSize;
    while (p < size) {
        if (size - p < FieldHeaderSize || !IsFieldName(block + p) || !AllDigits(block + p + 3, 5)) {
            return WalkBroken;
        }
        if (IsLyricFieldHeader(block + p)) {
            return p;
        }
        int length = DecimalValue(block + p + 3, 5);
        if (length > size - p - FieldHeaderSize) {
            return WalkBroken;
        }
        p += FieldHeaderSize + length;
    }
    return NoLyricField;
}

// The first "LYR" and five digits anywhere in the fields: finds the lyric field in tags whose
// walk breaks on a damaged length. NoLyricField when there is none.
int SearchLyricField(const char* block, int size) {
    for (int p = MarkerSize; p < size - 12; ++p) {
        if (IsLyricFieldHeader(block + p)) {
            return p;
        }
    }
    return NoLyricField;
}

LoadResult Fail(HANDLE file) {
    CloseHandle(file);
    return Unreadable;
}
} // namespace

bool HasId3v1Tag(HANDLE file) {
    char tag[Id3v1Size];
    if (!SeekFromEnd(file, Id3v1Size) || !ReadExactly(file, tag, Id3v1Size)) {
        return false;
    }
    return SameText(tag, 3, "TAG");
}

LoadResult ReadLyrics3Tag(const char* songPath) {
    HANDLE file = CreateFileA(songPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Unreadable;
    }
    // Positions are counted back from the end of the file.
    int footerEndBack = HasId3v1Tag(file) ? Id3v1Size : 0;
    int footerBack = footerEndBack + FooterSize;
    char footer[FooterSize];
    if (!SeekFromEnd(file, footerBack) || !ReadExactly(file, footer, FooterSize)) {
        return Fail(file);
    }
    if (!SameText(footer + 6, 6, "LYRICS") || !AllDigits(footer, 6)) {
        return Fail(file);
    }
    int size = DecimalValue(footer, 6); // at most 999999: every distance below fits easily

    char* block = ReplaceLyricText(static_cast<DWORD>(size) + 2);
    if (!block) {
        return Fail(file);
    }
    int blockBack = footerBack + size;
    if (!SeekFromEnd(file, blockBack) || !ReadExactly(file, block, size)) {
        return Fail(file);
    }
    if (size < MarkerSize || !SameText(block, MarkerSize, "LYRICSBEGIN")) {
        return Fail(file);
    }

    // Fields begin right behind the marker; the lyric field may be the first of them.
    int p = WalkToLyricField(block, size);
    if (p == WalkBroken) {
        p = SearchLyricField(block, size);
    }
    if (p < 0 || p >= size - 20) {
        return Fail(file);
    }
    int fieldLength = DecimalValue(block + p + 3, 5);
    if (fieldLength >= size - 12) {
        return Fail(file);
    }
    // A length that runs on past the fields into the footer ends where the fields end: the
    // footer's digits and mark are no lyric.
    int fieldsLeft = size - p - FieldHeaderSize;
    if (fieldLength > fieldsLeft) {
        fieldLength = fieldsLeft;
    }
    // The field's data goes over the start of the block; fieldLength < size - 12 keeps it and
    // the zero behind it, and the six bytes the parser may look at, inside the block.
    if (!SeekFromEnd(file, blockBack - p - FieldHeaderSize) ||
        !ReadExactly(file, block, fieldLength)) {
        return Fail(file);
    }
    block[fieldLength] = '\0';
    CloseHandle(file);
    return ParseTimeTags(fieldLength);
}
