/*
 * Text crossing the console boundary: wide strings reach standard output as UTF-8 bytes, and each
 * byte-string argument is decoded from UTF-8 into a wide string.
 */
#include "qz/win32.h"
#include "qz/posix/utf8.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace qz {

void writeConsoleText(const wchar_t* text) {
  const std::string utf8 = toUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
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
