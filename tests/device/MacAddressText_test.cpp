#include "MacAddressText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = MacAddressText::Bytes;

std::string narrow(std::wstring_view text) {
  std::string out;
  for (const wchar_t c : text) {
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(static_cast<unsigned>(c));
  }
  return out;
}

constexpr Bytes kTyped = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};

TEST(MacAddressText, ReadsWhatThePrintedFormsAndUsersWrite) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    Bytes mac = kTyped;
  };
  const Case cases[] = {
      {L"0A:3E:51:7C:D2:94", L":"},
      {L"0a:3e:51:7c:d2:94", L":"},
      {L"0a:3E:51:7c:D2:94", L":"},
      {L"A:3E:51:7C:D2:94", L":"},
      {L"0A:3E:51:7C:D2:9", L":", {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x09}},
      {L"a:0:F:1:2:3", L":", {0x0A, 0x00, 0x0F, 0x01, 0x02, 0x03}},
      // Blanks around the whole text, as a paste or a quoted argument brings them.
      {L"  0A:3E:51:7C:D2:94", L":"},
      {L"0A:3E:51:7C:D2:94\t\r\n", L":"},
      {L"0A-3E-51-7C-D2-94", L"-"},
      {L"0A.3E.51.7C.D2.94", L"."},
      {L"0A 3E 51 7C D2 94", L" "},
      {L" 0A 3E 51 7C D2 94 ", L" "},
      {L"0A::3E::51::7C::D2::94", L"::"},
      {L"0A%n3E%n51%n7C%nD2%n94", L"%n"},  // the separator is text, never a format
      {L"0Ax3Ex51x7CxD2x94", L"x"},        // a letter that is no hexadecimal digit
      {L"0A3E517CD294", L""},              // no separator: pairs
      {L" 0A3E517CD294 ", L""},
      // A separator made of a hexadecimal digit, where the text splits one way only.
      {L"0Af3Ef51f7CfD2f94", L"f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.text) + " / " + narrow(c.separator));
    const std::optional<Bytes> mac = MacAddressText::parse(c.text, c.separator);
    ASSERT_TRUE(mac.has_value());
    EXPECT_EQ(*mac, c.mac);
  }
}

TEST(MacAddressText, RefusesEveryOtherText) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator = L":";
  };
  const Case cases[] = {
      // More after the sixth field: each of these would burn its first six fields.
      {L"02:11:22:33:44:55-66"},
      {L"02:11:22:33:44:56 66"},
      {L"02:11:22:33:44:57,02:11:22:33:44:66"},
      {L"02:11:22:33:44:58\uFF16"},  // a full-width 6
      {L"0A:3E:51:7C:D2:94 trailing"},
      {L"0A:3E:51:7C:D2:94.x"},
      {L"0A:3E:51:7C:D2:94:77"},
      {L"0A:3E:51:7C:D2:94:"},
      {L"0A:3E:51:7C:D2:9:77"},
      {L"0A:3E:51:7C:D2:945"},
      {L"0A:3E:51:7C:D2:9_"},
      {L"0A:3E:51:7C:D2:9 4"},
      {L"0A:3E:51:7C:D2:9\u00E9"},
      {L"0A-3E-51-7C-D2-94-", L"-"},
      {L"0A::3E::51::7C::D2::94::77", L"::"},
      {L"0Ax3Ex51x7CxD2x94x77", L"x"},
      // Blanks inside the text.
      {L"0A: 3E:51:7C:D2:94"},
      {L"0A :3E:51:7C:D2:94"},
      {L"0A:3E:51:7C:D2: 94"},
      {L"0A 3E 51 7C D2 94", L""},
      {L"0A  3E 51 7C D2 94", L" "},
      // Fields that are no byte of one or two hexadecimal digits.
      {L"0A:3E:51:7C:D2:9G"},
      {L"0A:3E:51:7C:D23:94"},
      {L"0A:3E::7C:D2:94"},
      {L"-1:3E:51:7C:D2:94"},
      {L"+A:3E:51:7C:D2:94"},
      {L"0x0A:3E:51:7C:D2:94"},
      {L"\uFF10A:3E:51:7C:D2:94"},  // a full-width 0
      {L"0A\uFF1A3E:51:7C:D2:94"},  // a full-width colon
      // Too few fields, another separator, nothing at all.
      {L"0A:3E:51:7C:D2"},
      {L"0A:3E:51:7C:D2:"},
      {L"0A-3E-51-7C-D2-94"},
      {L"0A:3E:51:7C:D2:94", L"-"},
      {L"0A:3E:51:7C:D2:94", L""},
      {L"A3E517CD294", L""},    // 11 digits would shift every byte
      {L"0A3E517CD2945", L""},  // 13 digits
      {L"A:3:5:7:D:9", L""},
      {L""},
      {L"   "},
      {L":::::"},
      {L"%n%n%n%n%n%n%n%n", L"%n"},
      // A hexadecimal-digit separator that splits the text two ways with
      // different bytes (1A:01:... or 01:A1:...) names no one address.
      {L"1aa1a1a1a1a1", L"a"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(MacAddressText::parse(c.text, c.separator).has_value())
        << narrow(c.text) << " / " << narrow(c.separator);
  }
}

} // namespace
