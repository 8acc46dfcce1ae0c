// Numbers read as the Windows C runtime reads them, with the same results in
// the Linux and the Windows build: long has 32 bits on Windows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "qz/crtnumbers.h"

namespace {

struct WtolCase {
  const char* name;
  const wchar_t* text;
  int32_t value;
};

void PrintTo(const WtolCase& c, std::ostream* os) { *os << c.name; }

class CrtWtolTest : public ::testing::TestWithParam<WtolCase> {};

TEST_P(CrtWtolTest, ReadsIntoA32BitLong) { EXPECT_EQ(GetParam().value, qz::crtWtol(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(
    Texts, CrtWtolTest,
    ::testing::Values(WtolCase{"plain", L"1000", 1000}, WtolCase{"space_sign_and_trailing_text", L"  -12x", -12},
                      WtolCase{"no_number", L"x5", 0}, WtolCase{"largest", L"2147483647", 2147483647},
                      WtolCase{"one_beyond_the_largest", L"2147483648", 2147483647},
                      WtolCase{"beyond_32_bits", L"4294967297", 2147483647},
                      WtolCase{"beyond_64_bits", L"99999999999999999999", 2147483647},
                      WtolCase{"below_the_smallest", L"-4294967297", -2147483647 - 1}),
    [](const ::testing::TestParamInfo<WtolCase>& info) { return std::string(info.param.name); });

} // namespace
