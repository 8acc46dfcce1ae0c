/*
 * Checks the banner's layout: an 80-column row of asterisks, a blank framed row, the centred
 * title, the two framing rows again and a trailing empty line, for a fixed date and for the
 * build's own date.
 */
#include "Banner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// getline leaves out only a final empty piece, so text ending in two newlines yields one last
// empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    out.push_back(line);
  }
  return out;
}

TEST(Banner, SixLinesEightyColumnsWide) {
  const std::string text = fuseforge::bannerText("Jun 28 2023");
  ASSERT_EQ(text.substr(text.size() - 2), "\n\n");
  const std::vector<std::string> banner = lines(text);
  ASSERT_EQ(banner.size(), 6u);
  EXPECT_EQ(banner[0], std::string(80, '*'));
  EXPECT_EQ(banner[1], "*" + std::string(78, ' ') + "*");
  EXPECT_EQ(banner[2], "*              Kelvarine Fuseforge (Windows) v1.0.0.5 (Jun 28 2023)            *");
  EXPECT_EQ(banner[3], banner[1]);
  EXPECT_EQ(banner[4], banner[0]);
  EXPECT_EQ(banner[5], "");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(banner[i].size(), 80u) << i;
  }
}

TEST(Banner, CompilerDateKeepsTheTitleAtEightyColumns) {
  // The standard writes __DATE__ as "Mmm dd yyyy", which is 11 characters, so the title keeps its
  // width for any build.
  EXPECT_EQ(std::string(__DATE__).size(), 11u);
  EXPECT_EQ(lines(fuseforge::bannerText(__DATE__))[2].size(), 80u);
}

} // namespace
