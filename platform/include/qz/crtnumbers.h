// Numbers in text as the Windows C runtime reads them, where a program's
// behaviour on odd input follows the runtime's (a command line read with atol,
// a field read with wcstoul).
#pragma once
#include <cstdint>
#include <string>

namespace qz {

// _wtol: leading white space, one sign, decimal digits up to the first other
// character (none gives 0), into Windows' 32-bit long: a value out of its
// range gives 2147483647 or -2147483648.
int32_t crtWtol(const wchar_t* text);

// wcstoul into Windows' 32-bit unsigned long: leading white space, one sign,
// "0x" allowed in base 16, digits up to the first other character (none gives
// 0). A minus sign negates a number that fits 32 bits ("-1" gives
// 0xFFFFFFFF); one that does not fit gives 0xFFFFFFFF whatever its sign, and
// errno ERANGE, as in Windows' universal C runtime and the C standard.
uint32_t crtWcstoul(const std::wstring& text, int base);

} // namespace qz
