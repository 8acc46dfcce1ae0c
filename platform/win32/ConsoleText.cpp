// Console text on Windows: a console takes UTF-16 as it is; redirected output
// gets the console's code page through the C runtime, so that its line ends
// and its order match the 8-bit text the program writes with printf.
#include "qz/win32.h"

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace qz {
namespace {

bool writeToConsole(HANDLE output, const wchar_t* text, size_t length) {
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleMode(output, &mode)) {
    return false;
  }
  while (length > 0) {
    const DWORD chunk = length > 8192 ? 8192 : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteConsoleW(output, text, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    text += written;
    length -= written;
  }
  return true;
}

std::string toCodePage(const wchar_t* text, size_t length) {
  if (length == 0) {
    return std::string();
  }
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) {
    codePage = CP_ACP;
  }
  const int wideLength = static_cast<int>(length);
  const int size = WideCharToMultiByte(codePage, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return std::string();
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text, wideLength, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

} // namespace

void writeConsoleText(const wchar_t* text) {
  const size_t length = std::wcslen(text);
  std::fflush(stdout);
  if (writeToConsole(GetStdHandle(STD_OUTPUT_HANDLE), text, length)) {
    return;
  }
  const std::string bytes = toCodePage(text, length);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// The wide command line, split by the rules wmain's start-up uses; argv (in
// the ANSI code page) would already have lost what that page cannot hold.
std::vector<std::wstring> wideArguments(int argc, char** argv) {
  std::vector<std::wstring> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    args.assign(wide, wide + count);
    LocalFree(wide);
    return args;
  }
  for (int i = 0; i < argc; ++i) {
    const int size = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
    std::wstring arg(size > 0 ? static_cast<size_t>(size) : 1u, L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[i], -1, arg.data(), size);
    arg.resize(arg.size() - 1);
    args.push_back(std::move(arg));
  }
  return args;
}

} // namespace qz
