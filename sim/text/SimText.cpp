/*
 * Parses and formats the unsigned numbers of the state files, decimal or with a 0x prefix.
 */
#include "SimText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qzsim {

bool parseNumber(const std::string& text, uint64_t& value) {
  // strtoull would skip leading blanks and take a sign, negating a minus, so these are refused
  // first.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
    return false;
  }
  const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, isHex ? 16 : 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  value = parsed;
  return true;
}

std::string hex(uint64_t value, int digits) {
  char buffer[24];
  // Padding counts only digits: hex(0x1C, 4) gives 0x001C.
  std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

} // namespace qzsim
