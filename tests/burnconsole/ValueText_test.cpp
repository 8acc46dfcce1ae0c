#include "ValueText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using fuseforge::parseHexText;
using fuseforge::parseMacText;
using fuseforge::parseIndexText;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(MacText, ReadsWhatThePrintedFormsAndUsersWrite) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    std::array<uint8_t, 6> mac = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};
  };
  const std::array<uint8_t, 6> endsInNine = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x09};
  const Case cases[] = {
      {L"0A:3E:51:7C:D2:94", L":"},
      {L"0A:3E:51:7C:D2:9", L":", endsInNine},     // one digit in the last field, then the end
      {L"0a:3e:51:7c:d2:94", L":"},
      {L"A:3E:51:7C:D2:94", L":"},          // one digit per field
      {L"0A:3E:51:7C:D2:94 trailing", L":"},  // text after the sixth field is ignored
      {L"0A:3E:51:7C:D2:94.x", L":"},
      {L" 0A: 3E:\t51:7C:D2:94", L":"},     // blanks before a field
      {L"0A-3E-51-7C-D2-94", L"-"},
      {L"0A3E517CD294", L""},                // no separator: pairs
      {L"0A 3E 51 7C D2 94", L""},
      {L"0A%n3E%n51%n7C%nD2%n94", L"%n"},    // the separator is text, never a format
      {L"0A::3E::51::7C::D2::94", L"::"},
      {L"0Ax3Ex51x7CxD2x94", L"x"},          // a letter as separator
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 6> mac{};
    const std::wstring text = c.text;
    EXPECT_TRUE(parseMacText(text, c.separator, mac.data())) << narrow(text);
    EXPECT_EQ(mac, c.mac) << narrow(text);
  }
}

TEST(MacText, RefusesEverythingElseAndLeavesTheOutputAlone) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
  };
  const Case cases[] = {
      {L"0A:3E:51:7C:D2:9G", L":"},   // a digit that is no hexadecimal digit
      {L"0A:3E:51:7C:D2:945", L":"},  // three digits in the last field
      // After a one-digit last field whatever stands in the second digit's place
      // is a mistyped byte, not text after the address.
      {L"0A:3E:51:7C:D2:9_", L":"},
      {L"0A:3E:51:7C:D2:9 4", L":"},
      {L"0A:3E:51:7C:D2:9\u00E9", L":"},
      {L"0A:3E:51:7C:D2:9\u00FF", L":"},
      {L"0A:3E:51:7C:D2:9\uFFFD", L":"},
      {L"0A:3E:51:7C:D2:9 ", L":"},
      {L"0A-3E-51-7C-D2-9_", L"-"},
      {L"0A:3E:51:7C:D23:94", L":"},  // three digits in a middle field
      {L"0A:3E:51:7C:D2", L":"},      // five fields
      {L"0A:3E:51:7C:D2:", L":"},
      // A separator after the sixth field begins a seventh (or an empty one).
      {L"0A:3E:51:7C:D2:94:77", L":"},
      {L"0A:3E:51:7C:D2:94:", L":"},
      {L"02:11:22:33:44:06:0D.x", L":"},
      {L"0A:3E:51:7C:D2:9:77", L":"},
      {L"0A:3E:51:7C:D2:9:", L":"},
      {L"0A-3E-51-7C-D2-94-", L"-"},
      {L"0A::3E::51::7C::D2::94::77", L"::"},
      {L"0Ax3Ex51x7CxD2x94x77", L"x"},
      {L"0A-3E-51-7C-D2-94", L":"},   // another separator than the one given
      {L"-1:3E:51:7C:D2:94", L":"},   // no sign
      {L"+A:3E:51:7C:D2:94", L":"},
      {L"0x0A:3E:51:7C:D2:94", L":"}, // no prefix
      {L"A3E517CD294", L""},          // 11 digits would shift every byte
      {L"0A3E517CD2945", L""},        // 13 digits
      {L"0A:3E:51:7C:D2:94", L""},
      {L"", L":"},
      {L"%n%n%n%n%n%n%n%n", L"%n"},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 6> mac;
    mac.fill(0xEE);
    EXPECT_FALSE(parseMacText(c.text, c.separator, mac.data())) << narrow(c.text) << " / " << narrow(c.separator);
    for (const uint8_t byte : mac) {
      EXPECT_EQ(byte, 0xEE) << narrow(c.text);
    }
  }
}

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
