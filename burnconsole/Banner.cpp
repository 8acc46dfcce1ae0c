/*
 * Builds Fuseforge's banner (five star-framed lines, then an empty line) stamped with the compile
 * date, and writes it to standard output.
 */
#include "Banner.h"

#include <cstdio>

namespace fuseforge {

std::string bannerText(const char* buildDate) {
  const std::string stars(80, '*');
  const std::string blankLine = "*" + std::string(78, ' ') + "*";
  // For an 11-character date, the width is 1 + 14 + 40 + 11 + 1 + 12 + 1 = 80 columns; any other
  // date length shifts the closing star.
  const std::string title = "*" + std::string(14, ' ') + "Kelvarine Fuseforge (Windows) v1.0.0.5 (" + buildDate +
                            ")" + std::string(12, ' ') + "*";
  return stars + "\n" + blankLine + "\n" + title + "\n" + blankLine + "\n" + stars + "\n\n";
}

void printBanner() {
  const std::string text = bannerText(__DATE__);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace fuseforge
