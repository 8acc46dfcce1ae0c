#include "qz/platform.h"

namespace qz {

// wchar_t is a UTF-16 code unit on Windows: the units are the text.
std::wstring fromUtf16(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

} // namespace qz
