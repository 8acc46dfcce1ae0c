// The wide text of the system in the encodings of POSIX: its files and
// console are UTF-8, a driver record and a UTF-16 INI file carry UTF-16 code
// units. A NUL inside the text is converted like any other character.
#pragma once
#include <string>
#include <string_view>

namespace qz::posix {

// Characters that are no Unicode scalar value become U+FFFD.
std::string toUtf8(const std::wstring& text);
// A byte that starts no well-formed sequence (overlong, cut, a surrogate)
// becomes U+FFFD.
std::wstring fromUtf8(const std::string& text);
// Appends the UTF-16 code units of text (surrogate pairs above U+FFFF).
std::u16string toUtf16(const std::wstring& text);
// Joins surrogate pairs into their characters; a surrogate without its other
// half stays the code unit it is, so toUtf16 gives the units back.
std::wstring fromUtf16(std::u16string_view units);

} // namespace qz::posix
