#include "qz/crtnumbers.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>

namespace qz {

namespace {
bool isBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
} // namespace

// unsigned long long has 64 bits everywhere: the magnitude is read whole,
// then held to 32 bits as Windows' unsigned long holds it.
uint32_t crtWcstoul(const std::wstring& text, int base) {
  const wchar_t* start = text.c_str();
  while (isBlank(*start)) {
    ++start;
  }
  const bool negative = *start == L'-';
  if (*start == L'-' || *start == L'+') {
    ++start;
  }
  // The digits follow the sign at once; wcstoull would take blanks or a
  // second sign here.
  if (isBlank(*start) || *start == L'-' || *start == L'+') {
    return 0;
  }
  const int previousError = errno;
  errno = 0;
  const unsigned long long magnitude = std::wcstoull(start, nullptr, base);
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
    errno = ERANGE;
    return 0xFFFFFFFFu;
  }
  errno = previousError;
  const auto value = static_cast<uint32_t>(magnitude);
  return negative ? 0u - value : value;
}

} // namespace qz
