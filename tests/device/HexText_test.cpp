// Hexadecimal numbers a user wrote: the whole text or nothing.
#include "HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cuts each wide character down to a char; enough for the ASCII case text shown in failure
// messages.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(HexText, TakesTheWholeTextOrNothing) {
  struct Case {
    const wchar_t* text;
    uint32_t maximum;
    bool ok;
    uint32_t value;
  };
  // Leading zeros are allowed because the limit is on the value, not the digit count: fourteen
  // digits still give 0x98062066.
  const Case cases[] = {
      {L"0x98062066", 0xFFFFFFFF, true, 0x98062066},
      {L"98062066", 0xFFFFFFFF, true, 0x98062066},
      {L"0X9806abcd", 0xFFFFFFFF, true, 0x9806ABCD},
      {L"  0x2066  ", 0xFFFFFFFF, true, 0x2066},
      {L"+1f", 0xFFFFFFFF, true, 0x1F},
      {L"0x00000098062066", 0xFFFFFFFF, true, 0x98062066},  // leading zeros keep the value
      {L"0xFFFFFFFF", 0xFFFFFFFF, true, 0xFFFFFFFF},
      {L"0", 0xFFFFFFFF, true, 0},
      {L"0x1234567Z8", 0xFFFFFFFF, false, 0},
      {L"0x123456789", 0xFFFFFFFF, false, 0},   // beyond 32 bits, never saturated
      {L"FFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF, false, 0},
      {L"-1", 0xFFFFFFFF, false, 0},             // never wrapped
      {L"0x", 0xFFFFFFFF, false, 0},
      {L"", 0xFFFFFFFF, false, 0},
      {L"   ", 0xFFFFFFFF, false, 0},
      {L"0x 12", 0xFFFFFFFF, false, 0},
      {L"0xE000", 0xFFFF, true, 0xE000},
      {L"e000", 0xFFFF, true, 0xE000},
      {L"0xFFFF", 0xFFFF, true, 0xFFFF},
      {L"0x10000", 0xFFFF, false, 0},
      {L"12 34", 0xFFFF, false, 0},
  };
  for (const Case& c : cases) {
    // A sentinel that a failed parse must leave alone, so each case checks that nothing was
    // written on failure.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(parseHexText(c.text, c.maximum, &value), c.ok) << narrow(c.text);
    EXPECT_EQ(value, c.ok ? c.value : 0xDEADBEEF) << narrow(c.text);
  }
}

TEST(HexText, DigitsAreAsciiOnly) {
  EXPECT_EQ(hexDigitValue(L'0'), 0);
  EXPECT_EQ(hexDigitValue(L'9'), 9);
  EXPECT_EQ(hexDigitValue(L'a'), 10);
  EXPECT_EQ(hexDigitValue(L'F'), 15);
  EXPECT_EQ(hexDigitValue(L'g'), -1);
  // U+FF11 is a digit to Unicode but must be rejected, since only ASCII 0-9, a-f and A-F count.
  EXPECT_EQ(hexDigitValue(L'\uFF11'), -1);  // a full-width 1
}

} // namespace
