// The six bytes of a MAC address as Fuseforge's handler keeps them, read from
// the text a user types and written as the text its lines show.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class MacAddressFields {
public:
  // The whole text as one address (MacAddressText's reading); `mac` is
  // written only when the text reads.
  static bool read(std::wstring_view text, std::wstring_view separator, uint8_t mac[6]);

  // The address as the eFuse holds it: two upper-case digits a field, joined
  // by the separator in use, whatever characters it holds.
  static std::wstring format(const uint8_t mac[6], std::wstring_view separator);
  static std::string format(const uint8_t mac[6], std::string_view separator);
};
