// Reading a fuzz input field by field, and the window handle the host stand-in answers for.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes are taken from the front; an input that runs out reads as zeros and empty texts, so every
// input, however short, is a complete case.
struct FuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at;
    unsigned Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return Byte() | Byte() << 8; }
    std::string Bytes(size_t n) {
        n = n < size - at ? n : size - at;
        std::string taken(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return taken;
    }
};

// Any distinct non-null handle does: the stand-in's message handler answers for every window.
inline HWND FuzzHostWindow() {
    static int window;
    return reinterpret_cast<HWND>(&window);
}
