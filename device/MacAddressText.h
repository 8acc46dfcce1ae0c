// Reads the MAC address text a user types, for every program that burns one.
// The eFuse keeps what is burned for good, so the text is read whole: a text
// that says more, or less, than one address is no address.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class MacAddressText {
public:
  using Bytes = std::array<uint8_t, 6>;

  // Six fields of one or two hexadecimal digits (either case) joined by
  // `separator` exactly as given; blanks are allowed only before and after the
  // whole text. An empty separator takes the digits two at a time, so that
  // each printed form of an address reads back. A text that splits into
  // fields in more than one way with different bytes (a separator made of
  // hexadecimal digits) names no one address and reads nothing.
  static std::optional<Bytes> parse(std::wstring_view text, std::wstring_view separator);
};
