#include "MacTextCheck.h"

#include <cwchar>
#include <cwctype>
#include <vector>

#include "FuzzInput.h"
#include "MacAddressText.h"
#include "ReferenceText.h"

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
  const std::wstring body = lowered(withoutCBlanks(text));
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

bool hexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

unsigned digitValue(wchar_t c) {
  return c <= L'9' ? static_cast<unsigned>(c - L'0') : static_cast<unsigned>(std::towlower(static_cast<wint_t>(c)) - L'a' + 10);
}

// Every way the rest of the text, from `at`, reads as fields `field` to 5
// (one or two digits each, the separator before each but the first).
void readings(const std::wstring& text, size_t at, size_t field, const std::wstring& separator, Bytes& bytes,
              std::vector<Bytes>& found) {
  if (field == bytes.size()) {
    if (at == text.size()) {
      found.push_back(bytes);
    }
    return;
  }
  if (field > 0) {
    if (text.compare(at, separator.size(), separator) != 0) {
      return;
    }
    at += separator.size();
  }
  unsigned value = 0;
  for (size_t digits = 1; digits <= 2 && at + digits <= text.size() && hexDigit(text[at + digits - 1]); ++digits) {
    value = value * 16 + digitValue(text[at + digits - 1]);
    // Without a separator the fields are pairs: nothing else tells them apart.
    if (separator.empty() && digits == 1) {
      continue;
    }
    bytes[field] = static_cast<uint8_t>(value);
    readings(text, at + digits, field + 1, separator, bytes, found);
  }
}

// The reference: blanks around the text aside, it reads as one address in
// every way it splits into fields, or as none.
std::optional<Bytes> referenceMac(const std::wstring& text, const std::wstring& separator) {
  const std::wstring body = withoutCBlanks(text);
  Bytes bytes{};
  std::vector<Bytes> found;
  readings(body, 0, 0, separator, bytes, found);
  for (const Bytes& other : found) {
    if (other != found.front()) {
      return std::nullopt;
    }
  }
  return found.empty() ? std::nullopt : std::optional<Bytes>(found.front());
}

// An address written from the input's bytes: six bytes, then which fields
// have two digits, which digits are upper case and the blanks around it.
std::string checkGenerated(std::string_view input, const std::wstring& separator) {
  if (input.size() < 9) {
    return {};
  }
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(input[i]); };
  const Bytes bytes = {byte(0), byte(1), byte(2), byte(3), byte(4), byte(5)};
  std::wstring text = std::wstring(byte(8) & 3, L' ') + ((byte(8) & 4) != 0 ? L"\t" : L"");
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool twoDigits = separator.empty() || bytes[i] >= 16 || (byte(6) >> i & 1) != 0;
    std::wstring digits = field(bytes[i], twoDigits);
    for (size_t d = 0; d < digits.size(); ++d) {
      if ((byte(7) >> (2 * i + d) & 1) != 0) {
        digits[d] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(digits[d])));
      }
    }
    text += (i > 0 ? separator : L"") + digits;
  }
  text += (byte(8) & 8) != 0 ? L" \r\n" : L"";
  if (MacAddressText::parse(text, separator) != std::optional<Bytes>(bytes)) {
    return "the MAC text '" + narrow(text) + "' (separator '" + narrow(separator) + "') does not read as " +
           narrow(printed(bytes, L":"));
  }
  return {};
}

} // namespace

std::string checkMacText(std::string_view input) {
  const std::vector<std::string_view> parts = lines(input, 2);
  const std::wstring separator = parts.size() == 2 ? wideText(parts[0]) : L":";
  const std::wstring text = wideText(parts.back());
  const std::optional<Bytes> bytes = MacAddressText::parse(text, separator);
  if (const std::optional<Bytes> expected = referenceMac(text, separator); bytes != expected) {
    return "the MAC text '" + narrow(text) + "' (separator '" + narrow(separator) + "') reads as " +
           (bytes ? narrow(printed(*bytes, L":")) : "nothing") + ", expected " +
           (expected ? narrow(printed(*expected, L":")) : "nothing");
  }
  const bool plainSeparator = separator.find_first_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
  if (std::string problem = checkGenerated(input, plainSeparator ? separator : L":"); !problem.empty()) {
    return problem;
  }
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
  if (plainSeparator && MacAddressText::parse(again, separator) != bytes) {
    return "the accepted MAC text '" + narrow(text) + "' gives " + narrow(printed(*bytes, L":")) +
           ", which printed as '" + narrow(again) + "' does not read back";
  }
  return {};
}

} // namespace qzfuzz
