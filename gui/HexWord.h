// A 16-bit value typed as hexadecimal text: the rule the eFuse page's
// subsystem IDs and the PHY Template page's register value share.
#pragma once
#include <cstdint>
#include <string>

// An optional "0x" or "0X", then one or more hexadecimal digits worth at most
// 0xFFFF (leading zeros are fine; more would be burned as some other value).
// Nothing else: no blanks, no sign, not empty. value changes only on success.
bool parseHexWord(const std::wstring& text, uint32_t& value);
