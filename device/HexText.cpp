/*
 * Parses hexadecimal text whole or not at all: it trims blanks, skips a sign and a prefix, then
 * checks the running value against the limit after each digit.
 */
#include "HexText.h"

#include "OuterBlanks.h"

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

bool parseHexText(const std::wstring& whole, uint32_t maximum, uint32_t* value) {
  const std::wstring_view text = withoutOuterBlanks(whole);
  size_t pos = 0;
  const size_t end = text.size();
  if (pos < end && text[pos] == L'+') {
    ++pos;
  }
  // The prefix is skipped only when a digit follows it, so "0x" alone reads as the digit 0
  // followed by an x, and is refused.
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
    // Checking after each digit keeps the 64-bit sum from ever overflowing; with maximum 0xFF,
    // "1FF" stops at 511.
    if (number > maximum) {
      return false;
    }
  }
  *value = static_cast<uint32_t>(number);
  return true;
}
