/*
 * Matches the whole text against three digit runs, each led by non-digits, then reads each
 * captured run as decimal.
 */
#include "PciLocation.h"

#include <regex>

#include "qz/crtnumbers.h"

int parsePciLocation(const std::wstring& text, uint8_t* bus, uint8_t* device, uint8_t* function) {
  static const std::wregex pattern(L"[^0-9]+(\\d+)[^0-9]+(\\d+)[^0-9]+(\\d+)", std::regex::ECMAScript);
  std::wsmatch match;
  if (!std::regex_match(text, match, pattern)) {
    return -1;
  }
  if (match.size() != 4) {
    return -2;
  }
  auto number = [&match](size_t group) {
    // Only the low byte is kept, so "300" becomes 300 & 0xFF = 44.
    return static_cast<uint8_t>(qz::crtWcstoul(match[group].str(), 10) & 0xFF);
  };
  *bus = number(1);
  *device = number(2);
  *function = number(3);
  return 0;
}
