#include "qz/platform.h"

#include "WideText.h"

namespace qz {

// wchar_t holds UTF-32 code points here: the pairs are joined.
std::wstring fromUtf16(std::u16string_view units) { return posix::fromUtf16(units); }

} // namespace qz
