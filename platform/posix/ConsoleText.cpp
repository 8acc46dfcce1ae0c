#include "qz/win32.h"
#include "qz/posix/utf8.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>


namespace qz {

void writeConsoleText(const wchar_t* text) {
  const std::string utf8 = toUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void printConsole(const wchar_t* format, ...) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n >= 0) {
      break;
    }
    if (buffer.size() >= (1u << 20)) {
      return;
    }
    buffer.resize(buffer.size() * 2);
  }
  writeConsoleText(buffer.data());
}

std::vector<std::wstring> wideArguments(int argc, char** argv) {
  std::vector<std::wstring> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    args.push_back(fromUtf8(argv[i]));
  }
  return args;
}

} // namespace qz
