// A 16-bit value typed as hexadecimal text: the rule the eFuse page's
// subsystem IDs and the PHY Template page's register value share.
#pragma once
#include <cstdint>
#include <string>

// Blanks, an optional "0x" or "0X", one or more hexadecimal digits worth at
// most 0xFFFF (leading zeros are fine; more would be burned as some other
// value), blanks. Nothing else: no sign, no blank inside, not empty. The
// blanks are those the device library's readers set aside. value changes only
// on success.
bool parseHexWord(const std::wstring& text, uint32_t& value);
