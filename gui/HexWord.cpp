#include "HexWord.h"

#include <cwchar>

namespace {

// The ASCII digits only, whatever a locale may count as one.
constexpr const wchar_t* kHexDigits = L"0123456789abcdefABCDEF";
constexpr size_t kMostSignificantDigits = 4;

} // namespace

bool parseHexWord(const std::wstring& text, uint32_t& value) {
  const bool prefixed = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  const std::wstring digits = prefixed ? text.substr(2) : text;
  if (digits.empty() || digits.find_first_not_of(kHexDigits) != std::wstring::npos) {
    return false;
  }
  const size_t significant = digits.find_first_not_of(L'0');
  if (significant != std::wstring::npos && digits.size() - significant > kMostSignificantDigits) {
    return false;
  }
  value = static_cast<uint32_t>(std::wcstoul(digits.c_str(), nullptr, 16));
  return true;
}
