// Text conversions inside the virtual controller: its files are UTF-8, its
// interfaces wide, and the driver record carries UTF-16 code units.
#pragma once
#include <cstdint>
#include <string>

namespace qzsim {

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
// Appends the UTF-16 code units of text (surrogate pairs above U+FFFF).
std::u16string toUtf16(const std::wstring& text);

// "0x1004" style numbers in the state files and the tool; decimal is accepted too.
bool parseNumber(const std::string& text, uint64_t& value);
std::string hex(uint64_t value, int digits = 0);

} // namespace qzsim
