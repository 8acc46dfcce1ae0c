// Plain reference readings of the texts the checks compare readers against:
// written for clarity, not speed, and apart from the readers they check.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qzfuzz {

// text without the blanks the C library's scanning functions skip (space,
// tab, line feed, vertical tab, form feed, carriage return) around it.
std::wstring withoutCBlanks(const std::wstring& text);

// Blanks, an optional '+', an optional "0x" or "0X", hexadecimal digits,
// blanks: that number when it is at most maximum.
std::optional<uint32_t> referenceHex(const std::wstring& text, uint32_t maximum);
// Whether text has referenceHex's shape, whatever the size of its number.
bool referenceHexShape(const std::wstring& text);
// An optional "0x" or "0X" and hexadecimal digits, nothing else: that number
// when it is at most maximum.
std::optional<uint32_t> referenceBareHex(const std::wstring& text, uint32_t maximum);

// The C runtime's wcstoul into Windows' 32-bit unsigned long: white space,
// one sign, "0x" in base 16, digits up to the first other character (none
// gives 0); a minus sign negates, and a number beyond 32 bits gives
// 0xFFFFFFFF whatever its sign.
uint32_t referenceWcstoul(const std::wstring& text, int base);
// The C runtime's _wtol with Windows' 32-bit long: as wcstoul in base 10, but
// a value beyond the long's range is its nearest end.
int32_t referenceWtol(const std::wstring& text);

} // namespace qzfuzz
