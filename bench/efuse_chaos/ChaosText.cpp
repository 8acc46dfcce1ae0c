/*
 * Text helpers for the chaos run: fixed-width hex, shell quoting, LED value lines, and line-wise
 * filtering, comparing and trimming of show and burn output.
 */
#include "ChaosText.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace qzbench {

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each '\n', so a trailing newline gives no empty last line; a '\r' stays in the
  // line.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

} // namespace

std::string hex(unsigned value, int digits) {
  char text[16];
  // Zero-padded upper-case hex: hex(26, 4) gives 001A.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string quoted(const std::string& arg) {
  // Plain words pass as they are; an empty word or one with a shell character is single-quoted,
  // each ' becoming '\'' , so it's turns into 'it'\''s'.
  if (!arg.empty() && arg.find_first_of(" \t'\"\\$`!*?;&|<>()") == std::string::npos) {
    return arg;
  }
  std::string text = "'";
  for (char c : arg) {
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return text + "'";
}

std::string ledText(const LedValues& values) {
  std::string text;
  static const char* const groups[4] = {"S0", "S3", "S5", "Disable"};
  for (int g = 0; g < 4; ++g) {
    text += std::string(g ? " | " : "") + groups[g] + ":";
    for (int r = 0; r < 5; ++r) {
      // The 20 values fall into 4 groups of 5: group 2, value 3 is index 13.
      text += " " + hex(values[static_cast<size_t>(5 * g + r)], 4);
    }
  }
  return text;
}

std::string settled(const std::string& text) {
  std::string kept;
  for (const std::string& line : linesOf(text)) {
    // rfind with position 0 is a starts-with test: the lines with these prefixes are dropped.
    if (line.rfind("GMAC registers (0x1004", 0) != 0 && line.rfind("  Link:", 0) != 0 &&
        line.rfind("  MII: 00=", 0) != 0) {
      kept += line + "\n";
    }
  }
  return kept;
}

std::string difference(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = linesOf(before);
  const std::vector<std::string> b = linesOf(after);
  std::string text;
  for (const std::string& line : a) {
    // Only presence is compared, so a reordered or repeated line shows no difference.
    if (std::find(b.begin(), b.end(), line) == b.end()) {
      text += "  - " + line + "\n";
    }
  }
  for (const std::string& line : b) {
    if (std::find(a.begin(), a.end(), line) == a.end()) {
      text += "  + " + line + "\n";
    }
  }
  return text.empty() ? "  (no line differs)\n" : text;
}

std::string tail(const std::string& output) {
  // The banner is the same every time; what follows it is what matters.
  const size_t banner = output.rfind("****\n");
  std::string text = banner == std::string::npos ? output : output.substr(banner + 5);
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) {
    text.erase(0, 1);
  }
  return text;
}

std::string lastCommand(const std::string& script) {
  const std::vector<std::string> lines = linesOf(script);
  std::string text;
  // Walks backwards, i-- > 0 also handling an empty script; killed lines contain the burn command
  // text too, so they match, and no match gives an empty string.
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find("fuseforge ") != std::string::npos) {
      if (i > 0 && lines[i - 1].rfind("qzsim fault ", 0) == 0 && lines[i - 1].find(" clear") == std::string::npos) {
        text += lines[i - 1] + "\n";
      }
      return text + lines[i] + "\n";
    }
  }
  return text;
}

} // namespace qzbench
