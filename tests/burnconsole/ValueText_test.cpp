#include "ValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fuseforge::parseIndexText;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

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
