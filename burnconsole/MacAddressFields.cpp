/*
 * Converts between the six bytes of an address and their text. Reading relies on MacAddressText
 * and copies into `mac` only on success, while formatting writes each byte as two upper-case
 * hexadecimal digits with the separator between fields, once for wide and once for narrow text.
 */
#include "MacAddressFields.h"

#include <algorithm>
#include <optional>

#include "MacAddressText.h"

bool MacAddressFields::read(std::wstring_view text, std::wstring_view separator, uint8_t mac[6]) {
  const std::optional<MacAddressText::Bytes> bytes = MacAddressText::parse(text, separator);
  if (bytes) {
    std::copy(bytes->begin(), bytes->end(), mac);
  }
  return bytes.has_value();
}

namespace {

template <typename Char>
std::basic_string<Char> formatted(const uint8_t mac[6], std::basic_string_view<Char> separator) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::basic_string<Char> text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      text += separator;
    }
    // High half-byte first: 0x0A gives "0A", and with ":" as separator six bytes give 17
    // characters.
    text += static_cast<Char>(DIGITS[mac[i] >> 4]);
    text += static_cast<Char>(DIGITS[mac[i] & 0x0F]);
  }
  return text;
}

} // namespace

std::wstring MacAddressFields::format(const uint8_t mac[6], std::wstring_view separator) {
  return formatted(mac, separator);
}

std::string MacAddressFields::format(const uint8_t mac[6], std::string_view separator) {
  return formatted(mac, separator);
}
