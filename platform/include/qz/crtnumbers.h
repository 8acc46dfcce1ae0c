// Numbers in text as the Windows C runtime reads them, where a program's
// behaviour on odd input follows the runtime's (a command line read with atol).
#pragma once
#include <cstdint>

namespace qz {

// _wtol: leading white space, one sign, decimal digits up to the first other
// character (none gives 0), into Windows' 32-bit long: a value out of its
// range gives 2147483647 or -2147483648.
int32_t crtWtol(const wchar_t* text);

} // namespace qz
