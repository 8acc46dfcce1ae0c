#include "ValueText.h"

#include <cstddef>

namespace fuseforge {
namespace {

// The blanks that the C library's scanning functions skip.
bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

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

bool isLetterOrDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool startsWithAt(const std::wstring& text, size_t pos, const std::wstring& part) {
  return text.compare(pos, part.size(), part) == 0;
}

// The last field must end where its digits end: "9G" or "945" is no byte, and
// a separator after it would begin a seventh field (or leave one empty), which
// no address has. After two digits the field is whole and only a letter or
// digit would continue it; after one, whatever stands in the second digit's
// place ("9_", "9 4") is a mistyped byte, so only the end may follow.
bool lastFieldEndsAt(const std::wstring& text, size_t pos, size_t digits, const std::wstring& separator) {
  if (pos == text.size()) {
    return true;
  }
  if (!separator.empty() && startsWithAt(text, pos, separator)) {
    return false;
  }
  return digits == 2 && !isLetterOrDigit(text[pos]);
}

} // namespace

bool parseMacText(const std::wstring& text, const std::wstring& separator, uint8_t mac[6]) {
  uint8_t bytes[6] = {};
  size_t pos = 0;
  for (int field = 0; field < 6; ++field) {
    if (field > 0) {
      if (!startsWithAt(text, pos, separator)) {
        return false;
      }
      pos += separator.size();
    }
    while (pos < text.size() && isBlank(text[pos])) {
      ++pos;
    }
    unsigned value = 0;
    size_t digits = 0;
    while (digits < 2 && pos < text.size() && hexDigitValue(text[pos]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hexDigitValue(text[pos]));
      ++pos;
      ++digits;
    }
    // Without a separator only pairs tell where one field ends and the next begins.
    if (digits == 0 || (separator.empty() && digits != 2)) {
      return false;
    }
    if (field == 5 && !lastFieldEndsAt(text, pos, digits, separator)) {
      return false;
    }
    bytes[field] = static_cast<uint8_t>(value);
  }
  for (int i = 0; i < 6; ++i) {
    mac[i] = bytes[i];
  }
  return true;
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
