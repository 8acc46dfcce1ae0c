// Conversions between the wide text of the system and the UTF-8 of POSIX.
#pragma once
#include <string>

namespace qz {
std::string toUtf8(const wchar_t* text);
inline std::string toUtf8(const std::wstring& text) { return toUtf8(text.c_str()); }
std::wstring fromUtf8(const char* text);
inline std::wstring fromUtf8(const std::string& text) { return fromUtf8(text.c_str()); }
} // namespace qz
