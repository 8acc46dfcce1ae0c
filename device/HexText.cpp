#include "HexText.h"

namespace {

// The blanks that the C library's scanning functions skip.
bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

} // namespace

int hexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') {
    return c - L'0';
  }
  if (c >= L'a' && c <= L'f') {
    return c - L'a' + 10;
  }
  if (c >= L'A' && c <= L'F') {
    return c - L'A' + 10;
  }
  return -1;
}

bool parseHexText(const std::wstring& text, uint32_t maximum, uint32_t* value) {
  size_t pos = 0;
  size_t end = text.size();
  while (pos < end && isBlank(text[pos])) {
    ++pos;
  }
  while (end > pos && isBlank(text[end - 1])) {
    --end;
  }
  if (pos < end && text[pos] == L'+') {
    ++pos;
  }
  if (end - pos > 2 && text[pos] == L'0' && (text[pos + 1] == L'x' || text[pos + 1] == L'X')) {
    pos += 2;
  }
  if (pos == end) {
    return false;
  }
  uint64_t number = 0;
  for (; pos < end; ++pos) {
    const int digit = hexDigitValue(text[pos]);
    if (digit < 0) {
      return false;
    }
    number = number * 16 + static_cast<uint64_t>(digit);
    if (number > maximum) {
      return false;
    }
  }
  *value = static_cast<uint32_t>(number);
  return true;
}
