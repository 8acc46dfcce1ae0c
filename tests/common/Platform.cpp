/*
 * linkedWcstoul reports wcstoul's result cut to 32 bits, flagging ERANGE as out of range.
 * profileLines inserts CR before each LF lacking one on Windows, so "a\r\nb\n" becomes
 * "a\r\nb\r\n".
 */
#include "Platform.h"

#include <cerrno>
#include <cwchar>

namespace qztest {

RuntimeWcstoul::Result linkedWcstoul(const wchar_t* text, int base) {
  // wcstoul sets errno only on failure, so a stale ERANGE must be cleared first.
  errno = 0;
  const unsigned long value = std::wcstoul(text, nullptr, base);
  return {static_cast<uint32_t>(value), errno == ERANGE};
}

std::string profileLines(const std::string& text) {
  if (!onWindows()) {
    return text;
  }
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      lines += '\r';
    }
    lines += text[i];
  }
  return lines;
}

} // namespace qztest
