#include "ValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fuseforge::parseHexText;
using fuseforge::parseIndexText;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(HexText, TakesTheWholeTextOrNothing) {
  struct Case {
    const wchar_t* text;
    uint32_t maximum;
    bool ok;
    uint32_t value;
  };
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
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(parseHexText(c.text, c.maximum, &value), c.ok) << narrow(c.text);
    EXPECT_EQ(value, c.ok ? c.value : 0xDEADBEEF) << narrow(c.text);
  }
}

TEST(IndexText, TakesWholeDecimalNumbersOnly) {
  struct Case {
    const wchar_t* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {L"0", true, 0},           {L"1", true, 1},
      {L"  7", true, 7},         {L"2 ", true, 2},  // blanks around the number
      {L"007", true, 7},         {L"255", true, 255},
      {L"256", true, 256},       {L"4294967295", true, 0xFFFFFFFF},
      // Nothing else names a controller: read as wcstoul does, each would be one.
      {L"", false, 0},           {L"  ", false, 0},
      {L"abc", false, 0},        {L"0x1", false, 0},
      {L"1abc", false, 0},       {L"1.9", false, 0},
      {L"1e1", false, 0},        {L"1 2", false, 0},
      {L"+3", false, 0},         {L"-0", false, 0},
      {L"-1", false, 0},         {L" -4294967295", false, 0},
      {L"4294967296", false, 0},  // never saturated or wrapped onto a number
      {L"99999999999999999999999", false, 0},
      {L"\u0661", false, 0},     // a digit of another script
  };
  for (const Case& c : cases) {
    uint32_t index = 0xDEADBEEF;
    EXPECT_EQ(parseIndexText(c.text, &index), c.ok) << narrow(c.text);
    EXPECT_EQ(index, c.ok ? c.value : 0xDEADBEEF) << narrow(c.text);
  }
}

} // namespace
