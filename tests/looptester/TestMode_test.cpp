// Loopwarden's mode word, read once into its kind and speed.
#include <gtest/gtest.h>

#include <string>

#include "TestMode.h"
#include "LoopwardenTypes.h"

namespace {

using namespace loopwarden;

// One row of the word table: the word given to parseTestMode, whether it must parse, and for a
// known word the expected kind, speed and sub-test count. Rows with known false leave the last
// three unchecked.
struct WordCase {
  const wchar_t* word;
  bool known;
  ModeKind kind;
  int speed;
  int subTests;
};

class TestModeWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(TestModeWord, IsReadWholeAndCaseSensitively) {
  const WordCase& c = GetParam();
  const std::optional<TestMode> mode = parseTestMode(c.word);
  ASSERT_EQ(mode.has_value(), c.known);
  if (c.known) {
    EXPECT_EQ(mode->kind, c.kind);
    EXPECT_EQ(mode->speed, c.speed);
    EXPECT_EQ(mode->subTestCount(), c.subTests);
    // The mode keeps its word as narrow text, so it is widened character by character for the
    // comparison. This only matches because every known word is plain ASCII.
    EXPECT_EQ(std::wstring(c.word), std::wstring(mode->word, mode->word + std::char_traits<char>::length(mode->word)));
  }
}

// Only exact words parse. "Auto" fails because case matters, "1000 " because a trailing space is
// not trimmed, and "010" because a leading zero is not read as 10; an empty word fails too. Only
// "auto" has three sub-tests.
INSTANTIATE_TEST_SUITE_P(Words, TestModeWord,
                         ::testing::Values(WordCase{L"auto", true, ModeKind::Auto, 0, 3},
                                           WordCase{L"1000", true, ModeKind::Fixed, 1000, 1},
                                           WordCase{L"100", true, ModeKind::Fixed, 100, 1},
                                           WordCase{L"10", true, ModeKind::Fixed, 10, 1},
                                           WordCase{L"test", true, ModeKind::Test, 0, 1},
                                           WordCase{L"phy", true, ModeKind::Phy, 1000, 1},
                                           WordCase{L"Auto", false, ModeKind::Auto, 0, 0},
                                           WordCase{L"1000 ", false, ModeKind::Auto, 0, 0},
                                           WordCase{L"010", false, ModeKind::Auto, 0, 0},
                                           WordCase{L"", false, ModeKind::Auto, 0, 0}));

// The sub-tests of each mode without a controller to ask: "auto" steps down
// the speeds, "test" without a link reads as 1000, "phy" runs the PHY's loopback.
TEST(TestModeSubTests, FollowTheMode) {
  // Every sub-test here is asked for with a null controller, so each result comes from the mode
  // alone.
  const TestMode autoMode = *parseTestMode(L"auto");
  constexpr int speeds[] = {1000, 100, 10};
  // Sub-test i of "auto" runs at speeds[i]: 0 gives 1000, 1 gives 100, 2 gives 10. Each one sets
  // up the PHY and uses the TX/RX selector.
  for (int i = 0; i < 3; ++i) {
    const SubTest test = subTestFor(autoMode, i, nullptr);
    EXPECT_EQ(test.speed, speeds[i]);
    EXPECT_TRUE(test.phySetup);
    EXPECT_EQ(test.selector, DIAG_TEST_TXRX);
  }
  const SubTest fixed = subTestFor(*parseTestMode(L"100"), 0, nullptr);
  EXPECT_EQ(fixed.speed, 100);
  EXPECT_TRUE(fixed.phySetup);
  // "test" parses with speed 0, but its sub-test runs at 1000 when there is no controller, and it
  // skips the PHY setup.
  const SubTest linkSpeed = subTestFor(*parseTestMode(L"test"), 0, nullptr);
  EXPECT_EQ(linkSpeed.speed, 1000);
  EXPECT_FALSE(linkSpeed.phySetup);
  const SubTest phy = subTestFor(*parseTestMode(L"phy"), 0, nullptr);
  EXPECT_EQ(phy.speed, 1000);
  EXPECT_FALSE(phy.phySetup);
  EXPECT_EQ(phy.selector, DIAG_TEST_PHY_LOOPBACK);
}

} // namespace
