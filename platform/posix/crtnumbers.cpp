#include "qz/crtnumbers.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace qz {

// long has 64 bits here: the value is read whole, then held to 32 bits as
// Windows' long holds it.
int32_t crtWtol(const wchar_t* text) {
  const long long value = std::wcstoll(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace qz
