// Unicode text into the bytes of a Windows code page, as the running system converts it. The
// product build asks the system; the native build of the tests and fuzz targets links a stand-in.
#pragma once
#include <cstddef>
#include <string>

// Appends the code points' bytes in `codePage` (0: the system's OEM code page) to `out`. False
// when a character has no exact byte form there; with `replace` such characters are written as
// '?' and the result is true. False as well when the system has no such code page.
bool EncodeInCodePage(int codePage, const unsigned* points, size_t count, bool replace,
                      std::string* out);
