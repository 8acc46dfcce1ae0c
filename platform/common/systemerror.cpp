/*
 * Turns a Windows error code into its system message text, with a numbered fallback when the
 * system has none.
 */
#include "qz/systemerror.h"

#include "qz/win32.h"

namespace qz {

std::wstring systemMessage(uint32_t code) {
  LPWSTR text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring said = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) {
    // The buffer came from FormatMessageW's own allocation and is released once its text is
    // copied.
    LocalFree(text);
  }
  return said;
}

std::wstring systemErrorText(uint32_t code) {
  std::wstring said = systemMessage(code);
  // Strips the trailing line break and spaces that the message text may end with.
  while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) {
    said.pop_back();
  }
  return said.empty() ? L"System error " + std::to_wstring(code) + L"." : said;
}

} // namespace qz
