// Wide printf-style text, formatted whole however long it is, for the console
// and the debug channel alike.
#include "qz/platform.h"

#include <cwchar>
#include <vector>

namespace qz {

std::wstring formatWide(const wchar_t* format, va_list args) {
  std::vector<wchar_t> buffer(512);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
      return std::wstring(buffer.data(), static_cast<size_t>(n));
    }
    // A short buffer is a failure for C99's vswprintf and the full length for
    // MinGW's (as for snprintf); give up on a format that fails for another
    // reason long before memory becomes a concern.
    if (buffer.size() >= (1u << 20)) {
      return std::wstring();
    }
    buffer.resize(buffer.size() * 2);
  }
}

void printConsole(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = formatWide(format, args);
  va_end(args);
  writeConsoleText(text.c_str());
}

} // namespace qz
