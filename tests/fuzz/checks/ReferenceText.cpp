/*
 * Reads texts in a plain way that checks can compare the real readers against. It trims the six C
 * blanks, reads hexadecimal numbers up to a given maximum, and mimics wcstoul and _wtol with a
 * 32-bit long. The hex readings chain: referenceHex trims the text and drops one '+',
 * referenceBareHex drops a "0x" or "0X", and digitsValue checks the digits and the bound. Both
 * runtime readers share readSignedDigits, whose magnitude stops at 2^32, so each caller decides
 * what an overflow means.
 */
#include "ReferenceText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

namespace qzfuzz {

namespace {

constexpr const wchar_t* kBlanks = L" \t\n\v\f\r";
constexpr const wchar_t* kHexDigits = L"0123456789abcdefABCDEF";

bool startsWithHexPrefix(const std::wstring& text) {
  // size() > 2 requires a character after the prefix, so "0x" alone keeps its 'x' and then fails
  // as a non-digit.
  return text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
}

// The number of a run of hexadecimal digits, or nothing above maximum.
std::optional<uint32_t> digitsValue(const std::wstring& digits, uint32_t maximum) {
  if (digits.empty() || digits.find_first_not_of(kHexDigits) != std::wstring::npos) {
    return std::nullopt;
  }
  // Leading zeros are skipped before the length test, so "000000001" has one significant digit. A
  // run of only zeros reads as 0 without calling wcstoull.
  const size_t significant = digits.find_first_not_of(L'0');
  if (significant == std::wstring::npos) {
    return 0u;
  }
  // Nine or more significant digits starting with a non-zero one are at least 16^8 = 2^32, so
  // "100000000" is refused before wcstoull reads it.
  if (digits.size() - significant > 8) {
    return std::nullopt;
  }
  const unsigned long long value = std::wcstoull(digits.c_str() + significant, nullptr, 16);
  return value <= maximum ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt;
}

} // namespace

std::wstring withoutCBlanks(const std::wstring& text) {
  const size_t begin = text.find_first_not_of(kBlanks);
  // Once begin is found, find_last_not_of cannot be npos. For example, " ab\t" gives begin 1, last
  // 2 and length 2.
  return begin == std::wstring::npos ? std::wstring() : text.substr(begin, text.find_last_not_of(kBlanks) + 1 - begin);
}

std::optional<uint32_t> referenceHex(const std::wstring& text, uint32_t maximum) {
  std::wstring core = withoutCBlanks(text);
  if (core.empty()) {
    return std::nullopt;
  }
  // Only one '+' is dropped: "++1", "-1" and "+ 1" still fail, as non-digits, in digitsValue.
  if (core[0] == L'+') {
    core.erase(0, 1);
  }
  return referenceBareHex(core, maximum);
}

bool referenceHexShape(const std::wstring& text) {
  std::wstring core = withoutCBlanks(text);
  if (!core.empty() && core[0] == L'+') {
    core.erase(0, 1);
  }
  // No maximum applies here, so a twenty-digit hex number still has the shape.
  const std::wstring digits = startsWithHexPrefix(core) ? core.substr(2) : core;
  return !digits.empty() && digits.find_first_not_of(kHexDigits) == std::wstring::npos;
}

std::optional<uint32_t> referenceBareHex(const std::wstring& text, uint32_t maximum) {
  return digitsValue(startsWithHexPrefix(text) ? text.substr(2) : text, maximum);
}

namespace {

// What the C runtime's number readers share: white space, one sign, "0x" in
// base 16, then digits up to the first other character. The magnitude stops
// growing just beyond 32 bits, which every caller treats as out of range.
struct SignedDigits {
  bool negative = false;
  uint64_t magnitude = 0;
};

SignedDigits readSignedDigits(const std::wstring& text, int base) {
  size_t at = 0;
  // Leading white space is judged by iswspace, not by kBlanks as in the hex readings above.
  while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) {
    ++at;
  }
  SignedDigits read;
  // A sign counts only as the first character after the white space, and a minus is noted before
  // it is skipped.
  read.negative = at < text.size() && text[at] == L'-';
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
    ++at;
  }
  const auto digit = [base](wchar_t c) {
    // Letters count from 10, so in base 16 'g' gives 16 and is refused. Any other character keeps
    // 99 and is refused in any base up to 99.
    int value = 99;
    if (c >= L'0' && c <= L'9') {
      value = c - L'0';
    } else if (c >= L'a' && c <= L'z') {
      value = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'Z') {
      value = c - L'A' + 10;
    }
    return value < base ? value : -1;
  };
  // The "0x" is skipped only when a digit follows. In "0xg" the loop reads the single digit 0 and
  // stops at the 'x'.
  const bool prefixed = base == 16 && at + 2 < text.size() && text[at] == L'0' &&
                        (text[at + 1] == L'x' || text[at + 1] == L'X') && digit(text[at + 2]) >= 0;
  if (prefixed) {
    at += 2;
  }
  constexpr uint64_t kBeyond = uint64_t{1} << 32;
  for (; at < text.size() && digit(text[at]) >= 0; ++at) {
    // Clamping after each digit keeps the next multiply small. For example, in base 10
    // "4294967296" reaches 2^32, and any further digits leave it there.
    read.magnitude = std::min(read.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit(text[at])),
                              kBeyond);
  }
  return read;
}

} // namespace

uint32_t referenceWcstoul(const std::wstring& text, int base) {
  const SignedDigits read = readSignedDigits(text, base);
  // A magnitude past 32 bits gives 0xFFFFFFFF even with a minus. Otherwise a minus wraps, so "-5"
  // gives 0 - 5 = 0xFFFFFFFB.
  if (read.magnitude > 0xFFFFFFFFu) {
    return 0xFFFFFFFFu;
  }
  const auto value = static_cast<uint32_t>(read.magnitude);
  return read.negative ? 0u - value : value;
}

int32_t referenceWtol(const std::wstring& text) {
  const SignedDigits read = readSignedDigits(text, 10);
  // A magnitude clamped at 2^32 is outside int32 with either sign, so "-3000000000" gives
  // INT32_MIN.
  const int64_t value = read.negative ? -static_cast<int64_t>(read.magnitude) : static_cast<int64_t>(read.magnitude);
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace qzfuzz
