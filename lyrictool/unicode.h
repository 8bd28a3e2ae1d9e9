// UTF-8, the program's own text, against the UTF-16 of the system's wide calls and the bytes of
// code pages (lyric text, and the ANSI strings of the plug-in's own code).
#pragma once
#include <string>

std::wstring Widen(const std::string& utf8);
std::string Utf8Of(const wchar_t* text, size_t length);
std::string Utf8Of(const std::wstring& text);
// Bytes of `codePage` (CP_ACP: the system's ANSI code page) as UTF-8; a byte sequence the code
// page does not define becomes U+FFFD, so the text stays readable around it.
std::string Utf8FromCodePage(unsigned codePage, const std::string& bytes);
