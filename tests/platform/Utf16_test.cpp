// UTF-16 code units to the system's wide text: pairs joined, a surrogate
// without its other half kept, and the units given back by toUtf16.
#include "WideText.h"
#include "qz/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::u16string units;
  std::wstring text;
};

// The Pair case traced: (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) + 0x10000 = 0x1F600. A high
// half followed by another high half or by NUL is kept as it stands, and so is a low half with no
// high half before it.
const Case kCases[] = {
    {"Ascii", u"S0-A00B", L"S0-A00B"},
    {"Chinese", u"\u8bbe\u5907", L"\u8bbe\u5907"},
    {"Pair", {u'a', 0xD83D, 0xDE00, u'b'}, {L'a', static_cast<wchar_t>(0x1F600), L'b'}},
    {"HighAtTheEnd", {u'a', 0xD83D}, {L'a', static_cast<wchar_t>(0xD83D)}},
    {"LowAlone", {0xDE00, u'a'}, {static_cast<wchar_t>(0xDE00), L'a'}},
    {"HighBeforeAnother", {0xD83D, 0xD83D, 0xDE00}, {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0x1F600)}},
    {"HighBeforeNul", {0xD83D, 0, 0xDE00}, {static_cast<wchar_t>(0xD83D), L'\0', static_cast<wchar_t>(0xDE00)}},
    {"Empty", u"", L""},
};

class FromUtf16 : public testing::TestWithParam<Case> {};

TEST_P(FromUtf16, JoinsPairsAndKeepsLoneHalves) {
  EXPECT_EQ(qz::posix::fromUtf16(GetParam().units), GetParam().text);
  EXPECT_EQ(qz::fromUtf16(GetParam().units), GetParam().text);
}

// toUtf16 splits 0x1F600 back into its two halves and passes lone halves through, so every case
// round-trips.
TEST_P(FromUtf16, ToUtf16GivesTheUnitsBack) { EXPECT_EQ(qz::posix::toUtf16(GetParam().text), GetParam().units); }

INSTANTIATE_TEST_SUITE_P(Units, FromUtf16, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
