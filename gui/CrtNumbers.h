// Numbers in text read the way the Windows C runtime reads them, for fields
// whose behaviour on odd input users and files already rely on.
#pragma once
#include <cstdint>
#include <string>

// As wcstoul into Windows' 32-bit unsigned long: leading white space, one
// sign, "0x" allowed in base 16, digits up to the first other character (none
// gives 0); out of range gives 0xFFFFFFFF, a minus sign negates.
uint32_t crtWcstoul(const std::wstring& text, int base);
