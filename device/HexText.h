// A hexadecimal number a user wrote, typed or in a file, taken whole or not
// at all: what reaches a register or the eFuse is exactly what was written,
// never a prefix of it, a saturated or a wrapped number.
#pragma once
#include <cstdint>
#include <string>

// The value of one hexadecimal digit of either case (ASCII only, whatever a
// locale counts as a digit), or -1.
int hexDigitValue(wchar_t c);

// Blanks, an optional '+', an optional "0x" or "0X", one or more hexadecimal
// digits, blanks; nothing else. False when the text has any other shape or
// its value is above `maximum`; `value` is written only on success.
bool parseHexText(const std::wstring& text, uint32_t maximum, uint32_t* value);
