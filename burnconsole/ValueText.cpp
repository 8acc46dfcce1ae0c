#include "ValueText.h"

#include <cstddef>

namespace fuseforge {
namespace {

// The blanks that the C library's scanning functions skip.
bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

} // namespace

bool parseIndexText(const std::wstring& text, uint32_t* index) {
  size_t pos = 0;
  size_t end = text.size();
  while (pos < end && isBlank(text[pos])) {
    ++pos;
  }
  while (end > pos && isBlank(text[end - 1])) {
    --end;
  }
  if (pos == end) {
    return false;
  }
  uint64_t number = 0;
  for (; pos < end; ++pos) {
    if (text[pos] < L'0' || text[pos] > L'9') {
      return false;
    }
    number = number * 10 + static_cast<uint64_t>(text[pos] - L'0');
    if (number > 0xFFFFFFFFu) {
      return false;
    }
  }
  *index = static_cast<uint32_t>(number);
  return true;
}

} // namespace fuseforge
