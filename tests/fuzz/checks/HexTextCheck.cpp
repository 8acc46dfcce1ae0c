#include "HexTextCheck.h"

#include <cwchar>
#include <optional>

#include "FuzzInput.h"
#include "HexText.h"
#include "HexWord.h"
#include "qz/crtnumbers.h"

namespace qzfuzz {

namespace {

constexpr uint32_t kUntouched = 0xA5A5A5A5u;
constexpr const wchar_t* kBlanks = L" \t\n\v\f\r";
constexpr const wchar_t* kHexDigits = L"0123456789abcdefABCDEF";

bool startsWithHexPrefix(const std::wstring& text) {
  return text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
}

// The number of a run of hexadecimal digits, or nothing above maximum.
std::optional<uint32_t> digitsValue(const std::wstring& digits, uint32_t maximum) {
  if (digits.empty() || digits.find_first_not_of(kHexDigits) != std::wstring::npos) {
    return std::nullopt;
  }
  const size_t significant = digits.find_first_not_of(L'0');
  if (significant == std::wstring::npos) {
    return 0u;
  }
  if (digits.size() - significant > 8) {
    return std::nullopt;
  }
  const unsigned long long value = std::wcstoull(digits.c_str() + significant, nullptr, 16);
  return value <= maximum ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt;
}

// Blanks, '+', "0x", digits, blanks.
std::optional<uint32_t> expectedHexText(const std::wstring& text, uint32_t maximum) {
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::wstring::npos) {
    return std::nullopt;
  }
  std::wstring core = text.substr(begin, text.find_last_not_of(kBlanks) + 1 - begin);
  if (core[0] == L'+') {
    core.erase(0, 1);
  }
  return digitsValue(startsWithHexPrefix(core) ? core.substr(2) : core, maximum);
}

// "0x", digits; nothing else.
std::optional<uint32_t> expectedHexWord(const std::wstring& text) {
  return digitsValue(startsWithHexPrefix(text) ? text.substr(2) : text, 0xFFFF);
}

std::string describe(const std::string& reader, const std::wstring& text, std::optional<uint32_t> expected,
                     bool accepted, uint32_t value) {
  return reader + " of '" + narrow(text) + "' gives " + (accepted ? hexNumber(value) : "a refusal") + ", expected " +
         (expected ? hexNumber(*expected) : "a refusal");
}

std::string checkFuseforgeHex(const std::wstring& text, uint32_t maximum) {
  uint32_t value = kUntouched;
  const bool accepted = parseHexText(text, maximum, &value);
  const std::optional<uint32_t> expected = expectedHexText(text, maximum);
  if (accepted != expected.has_value() || (accepted && value != *expected) || (!accepted && value != kUntouched)) {
    return describe("parseHexText (maximum " + hexNumber(maximum) + ")", text, expected, accepted, value);
  }
  return {};
}

std::string checkNetviseWord(const std::wstring& text) {
  uint32_t value = kUntouched;
  const bool accepted = parseHexWord(text, value);
  const std::optional<uint32_t> expected = expectedHexWord(text);
  if (accepted != expected.has_value() || (accepted && value != *expected) || (!accepted && value != kUntouched)) {
    return describe("parseHexWord", text, expected, accepted, value);
  }
  // Its shape is a part of Fuseforge's: the two programs read one number.
  uint32_t fuseforgeValue = 0;
  if (accepted && (!parseHexText(text, 0xFFFF, &fuseforgeValue) || fuseforgeValue != value)) {
    return "parseHexWord accepts '" + narrow(text) + "' as " + hexNumber(value) + ", parseHexText does not";
  }
  return {};
}

// Every text Fuseforge accepts is one wcstoul reads whole, to the same number.
std::string checkCrtReading(const std::wstring& text) {
  uint32_t value = 0;
  if (!parseHexText(text, 0xFFFFFFFFu, &value)) {
    return {};
  }
  const uint32_t crt = qz::crtWcstoul(text, 16);
  if (crt != value) {
    return "crtWcstoul(base 16) of '" + narrow(text) + "' gives " + hexNumber(crt) + ", parseHexText " +
           hexNumber(value);
  }
  return {};
}

} // namespace

std::string checkHexText(std::string_view input) {
  const std::wstring text = wideText(input);
  for (const uint32_t maximum : {0xFFFFFFFFu, 0xFFFFu, 0xFFu}) {
    if (std::string problem = checkFuseforgeHex(text, maximum); !problem.empty()) {
      return problem;
    }
  }
  if (std::string problem = checkNetviseWord(text); !problem.empty()) {
    return problem;
  }
  return checkCrtReading(text);
}

} // namespace qzfuzz
