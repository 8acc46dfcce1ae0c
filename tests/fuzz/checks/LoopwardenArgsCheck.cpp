#include "LoopwardenArgsCheck.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

#include "FuzzInput.h"
#include "qz/crtnumbers.h"

namespace qzfuzz {

namespace {

int32_t referenceAtol(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) {
    ++at;
  }
  const bool negative = at < text.size() && text[at] == L'-';
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
    ++at;
  }
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - L'0'), int64_t{1} << 32);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::string checkLoopwardenArgs(std::string_view input) {
  // An argument ends at its first NUL, as the C runtime hands it over.
  std::wstring text = wideText(input);
  text = text.substr(0, text.find(L'\0'));
  const int32_t read = qz::crtWtol(text.c_str());
  const int32_t expected = referenceAtol(text);
  if (read != expected) {
    return "the argument '" + narrow(text) + "' reads as " + std::to_string(read) + ", expected " +
           std::to_string(expected);
  }
  return {};
}

} // namespace qzfuzz
