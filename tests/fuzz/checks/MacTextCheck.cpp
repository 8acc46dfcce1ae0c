#include "MacTextCheck.h"

#include <cwchar>
#include <cwctype>

#include "FuzzInput.h"
#include "MacAddressText.h"

namespace qzfuzz {

namespace {

using Bytes = MacAddressText::Bytes;

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }
  return text;
}

std::wstring field(uint8_t byte, bool twoDigits) {
  wchar_t text[4];
  std::swprintf(text, 4, twoDigits ? L"%02x" : L"%x", byte);
  return text;
}

std::wstring printed(const Bytes& bytes, const std::wstring& separator) {
  std::wstring text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += (i > 0 ? separator : L"") + field(bytes[i], true);
  }
  return text;
}

// Whether the text, blanks around it aside, is the bytes written field by
// field with one or two digits each (in either case), joined by separator.
bool spells(const std::wstring& text, const Bytes& bytes, const std::wstring& separator) {
  const wchar_t* blanks = L" \t\n\v\f\r";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::wstring::npos) {
    return false;
  }
  const std::wstring body = lowered(text.substr(begin, text.find_last_not_of(blanks) + 1 - begin));
  for (unsigned widths = 0; widths < 64; ++widths) {
    std::wstring candidate;
    bool possible = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const bool twoDigits = (widths >> i & 1) != 0;
      possible = possible && (twoDigits || bytes[i] < 16);
      candidate += (i > 0 ? separator : L"") + field(bytes[i], twoDigits);
    }
    if (possible && lowered(candidate) == body) {
      return true;
    }
  }
  return false;
}

} // namespace

std::string checkMacText(std::string_view input) {
  const std::vector<std::string_view> parts = lines(input, 2);
  const std::wstring separator = parts.size() == 2 ? wideText(parts[0]) : L":";
  const std::wstring text = wideText(parts.back());
  const std::optional<Bytes> bytes = MacAddressText::parse(text, separator);
  if (!bytes) {
    return {};
  }
  if (!spells(text, *bytes, separator)) {
    return "the MAC text '" + narrow(text) + "' (separator '" + narrow(separator) + "') is read as " +
           narrow(printed(*bytes, L":")) + ", which it does not spell";
  }
  // With hexadecimal digits in the separator a printed address may split in
  // two ways, which the reader refuses.
  const std::wstring again = printed(*bytes, separator);
  const bool plainSeparator = separator.find_first_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
  if (plainSeparator && MacAddressText::parse(again, separator) != bytes) {
    return "the accepted MAC text '" + narrow(text) + "' gives " + narrow(printed(*bytes, L":")) +
           ", which printed as '" + narrow(again) + "' does not read back";
  }
  return {};
}

} // namespace qzfuzz
