/*
 * Reads an unsigned 32-bit number from wide text the way the Windows runtime does, skipping white
 * space and one sign itself before handing the digits to wcstoull.
 */
#include "CrtNumbers.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

uint32_t crtWcstoul(const std::wstring& text, int base) {
  const wchar_t* start = text.c_str();
  while (std::iswspace(static_cast<wint_t>(*start)) != 0) {
    ++start;
  }
  bool negative = false;
  if (*start == L'-' || *start == L'+') {
    negative = *start == L'-';
    ++start;
  }
  // wcstoull would accept a sign of its own here, so "--5" would parse, and it is refused instead.
  if (*start == L'-' || *start == L'+') {
    return 0;  // a second sign: no number
  }
  errno = 0;
  const unsigned long long magnitude = std::wcstoull(start, nullptr, base);
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
    return 0xFFFFFFFFu;
  }
  const auto value = static_cast<uint32_t>(magnitude);
  // A minus sign negates modulo 2^32, so "-1" gives 0xFFFFFFFF.
  return negative ? static_cast<uint32_t>(0u - value) : value;
}
