// Numbers read as the Windows C runtime reads them, with the same results in
// the Linux and the Windows build: long has 32 bits on Windows.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "Platform.h"
#include "qz/crtnumbers.h"

namespace {

// One table row: the text handed to crtWtol and the value it must give, held in 32 bits even on a
// build where long has 64; the name serves both as the test's name and as what gtest prints for
// the row.
struct WtolCase {
  const char* name;
  const wchar_t* text;
  int32_t value;
};

// gtest finds this overload by argument-dependent lookup, so a failure prints the row's name
// instead of a dump of the struct's bytes.
void PrintTo(const WtolCase& c, std::ostream* os) { *os << c.name; }

class CrtWtolTest : public ::testing::TestWithParam<WtolCase> {};

// Values past the 32-bit range stop at its limits: "4294967297" is 2^32 + 1, which a 64-bit long
// could hold, yet the expected answer is still 2147483647.
TEST_P(CrtWtolTest, ReadsIntoA32BitLong) { EXPECT_EQ(GetParam().value, qz::crtWtol(GetParam().text)); }

// The lambda names each instance after its row, so every name must be unique and made only of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Texts, CrtWtolTest,
    ::testing::Values(WtolCase{"plain", L"1000", 1000}, WtolCase{"space_sign_and_trailing_text", L"  -12x", -12},
                      WtolCase{"no_number", L"x5", 0}, WtolCase{"largest", L"2147483647", 2147483647},
                      WtolCase{"one_beyond_the_largest", L"2147483648", 2147483647},
                      WtolCase{"beyond_32_bits", L"4294967297", 2147483647},
                      WtolCase{"beyond_64_bits", L"99999999999999999999", 2147483647},
                      WtolCase{"below_the_smallest", L"-4294967297", -2147483647 - 1}),
    [](const ::testing::TestParamInfo<WtolCase>& info) { return std::string(info.param.name); });

using qztest::RuntimeWcstoul;

// The departures field is a bit set: it lists the known ways a runtime's answer may differ for
// this one text.
struct WcstoulCase {
  const char* name;
  const wchar_t* text;
  int base;
  uint32_t value;  // as Windows' universal C runtime reads it
  bool outOfRange;
  unsigned departures;  // the RuntimeWcstoul::Departure that make a runtime answer otherwise
};

void PrintTo(const WcstoulCase& c, std::ostream* os) { *os << c.name; }

class CrtWcstoulTest : public ::testing::TestWithParam<WcstoulCase> {};

TEST_P(CrtWcstoulTest, ReadsIntoA32BitUnsignedLong) {
  const WcstoulCase& c = GetParam();
  // The out-of-range check below reads errno, so an ERANGE left over from an earlier call would
  // make an in-range row fail.
  errno = 0;
  EXPECT_EQ(c.value, qz::crtWcstoul(c.text, c.base));
  EXPECT_EQ(c.outOfRange, errno == ERANGE);
}

// The table checked against the C runtimes themselves, each where it reads
// as the universal runtime does or departs in a known way.
TEST_P(CrtWcstoulTest, IsWhatTheCRuntimesRead) {
  const WcstoulCase& c = GetParam();
  for (const RuntimeWcstoul& runtime : qztest::runtimeWcstouls()) {
    // A departure counts only when the row lists it and the runtime has it; either one alone
    // changes nothing.
    const unsigned departures = c.departures & runtime.departures;
    // A runtime with a 64-bit long reads texts between 2^32 and 2^64 without overflow, so those
    // rows are skipped for it rather than checked.
    if ((departures & RuntimeWcstoul::kLongOf64Bits) != 0) {
      continue;
    }
    SCOPED_TRACE(runtime.name);
    const RuntimeWcstoul::Result result = runtime.read(c.text, c.base);
    // A runtime with the negative departure gives 1 here in place of the row's value, yet it must
    // still report the overflow the row expects.
    EXPECT_EQ((departures & RuntimeWcstoul::kNegativeBeyond32BitsGivesOne) != 0 ? 1u : c.value, result.value);
    EXPECT_EQ(c.outOfRange, result.outOfRange);
  }
}

constexpr unsigned kLong64 = RuntimeWcstoul::kLongOf64Bits;
constexpr unsigned kNegativeOne = RuntimeWcstoul::kNegativeBeyond32BitsGivesOne;

// Negative texts wrap modulo 2^32: "-0x10" gives 2^32 - 16 = 0xFFFFFFF0, and "-4294967295" gives
// 1. Reading stops at the first digit outside the base, so "1g2" in base 16 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, CrtWcstoulTest,
    ::testing::Values(
        WcstoulCase{"hexadecimal", L"1A2b", 16, 0x1A2B, false, 0},
        WcstoulCase{"prefix", L"0x1f", 16, 0x1F, false, 0},
        WcstoulCase{"blanks_sign_and_trailing_text", L" \t+12zz", 10, 12, false, 0},
        WcstoulCase{"digit_beyond_the_base", L"1g2", 16, 1, false, 0},
        WcstoulCase{"no_number", L"zz", 16, 0, false, 0},
        WcstoulCase{"empty", L"", 10, 0, false, 0},
        WcstoulCase{"prefix_alone", L"0x", 16, 0, false, 0},
        WcstoulCase{"sign_alone", L"-", 10, 0, false, 0},
        WcstoulCase{"blank_after_the_sign", L"- 1", 16, 0, false, 0},
        WcstoulCase{"two_signs", L"+-1", 16, 0, false, 0},
        WcstoulCase{"minus_one", L"-1", 16, 0xFFFFFFFF, false, 0},
        WcstoulCase{"minus_with_prefix", L" -0x10", 16, 0xFFFFFFF0, false, 0},
        WcstoulCase{"minus_the_largest", L"-4294967295", 10, 1, false, 0},
        WcstoulCase{"largest", L"FFFFFFFF", 16, 0xFFFFFFFF, false, 0},
        WcstoulCase{"one_beyond_the_largest", L"4294967296", 10, 0xFFFFFFFF, true, kLong64},
        WcstoulCase{"beyond_32_bits", L"100000000", 16, 0xFFFFFFFF, true, kLong64},
        WcstoulCase{"negative_beyond_32_bits", L"-100000000", 16, 0xFFFFFFFF, true, kLong64 | kNegativeOne},
        WcstoulCase{"beyond_64_bits", L"99999999999999999999", 10, 0xFFFFFFFF, true, 0},
        WcstoulCase{"negative_beyond_64_bits", L"-99999999999999999999", 10, 0xFFFFFFFF, true, kNegativeOne}),
    [](const ::testing::TestParamInfo<WcstoulCase>& info) { return std::string(info.param.name); });

} // namespace
