/*
 * Reads a 16-bit hexadecimal value from text, rejecting a bad digit or a value past 0xFFFF as soon
 * as it appears.
 */
#include "HexWord.h"

#include "HexText.h"
#include "OuterBlanks.h"

#include <string_view>

namespace {

constexpr uint32_t kMaximum = 0xFFFF;

} // namespace

bool parseHexWord(const std::wstring& whole, uint32_t& value) {
  const std::wstring_view text = withoutOuterBlanks(whole);
  // Needs more than two characters, so a bare "0x" is read as digits and fails at the x.
  const bool prefixed = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  const std::wstring_view digits = text.substr(prefixed ? 2 : 0);
  if (digits.empty()) {
    return false;
  }
  uint32_t number = 0;
  for (const wchar_t c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0) {
      return false;
    }
    number = number * 16 + static_cast<uint32_t>(digit);
    if (number > kMaximum) {
      return false;  // any more digits would be burned as some other value
    }
  }
  value = number;
  return true;
}
