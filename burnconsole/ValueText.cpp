/*
 * Reads a controller index from whole decimal digits between optional blanks, refusing anything
 * else.
 */
#include "ValueText.h"

#include "OuterBlanks.h"

namespace fuseforge {

bool parseIndexText(const std::wstring& whole, uint32_t* index) {
  const std::wstring_view text = withoutOuterBlanks(whole);
  if (text.empty()) {
    return false;
  }
  uint64_t number = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') {
      return false;
    }
    number = number * 10 + static_cast<uint64_t>(c - L'0');
    // Checked after each digit, so the 64-bit sum never overflows and "4294967296" fails.
    if (number > 0xFFFFFFFFu) {
      return false;
    }
  }
  *index = static_cast<uint32_t>(number);
  return true;
}

} // namespace fuseforge
