#include "MacAddressText.h"

#include "HexText.h"
#include "OuterBlanks.h"

#include <cstddef>

namespace {

constexpr size_t FIELD_COUNT = 6;

// The text read with the given digit count per field (bit i set: field i has
// two digits), or nothing when it does not have exactly that shape.
std::optional<MacAddressText::Bytes> readWithWidths(std::wstring_view text, std::wstring_view separator,
                                                    unsigned twoDigitFields) {
  MacAddressText::Bytes bytes{};
  size_t pos = 0;
  for (size_t field = 0; field < FIELD_COUNT; ++field) {
    if (field > 0) {
      if (text.substr(pos, separator.size()) != separator) {
        return std::nullopt;
      }
      pos += separator.size();
    }
    const size_t digits = (twoDigitFields >> field) & 1u ? 2 : 1;
    unsigned value = 0;
    for (size_t i = 0; i < digits; ++i, ++pos) {
      const int digit = pos < text.size() ? hexDigitValue(text[pos]) : -1;
      if (digit < 0) {
        return std::nullopt;
      }
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes[field] = static_cast<uint8_t>(value);
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  return bytes;
}

} // namespace

std::optional<MacAddressText::Bytes> MacAddressText::parse(std::wstring_view text, std::wstring_view separator) {
  const std::wstring_view body = withoutOuterBlanks(text);
  constexpr unsigned ALL_TWO_DIGITS = (1u << FIELD_COUNT) - 1;
  // Without a separator only pairs tell where one field ends and the next begins.
  const unsigned firstShape = separator.empty() ? ALL_TWO_DIGITS : 0;
  std::optional<Bytes> found;
  for (unsigned shape = firstShape; shape <= ALL_TWO_DIGITS; ++shape) {
    const std::optional<Bytes> bytes = readWithWidths(body, separator, shape);
    if (!bytes) {
      continue;
    }
    if (found && *found != *bytes) {
      return std::nullopt;
    }
    found = bytes;
  }
  return found;
}
