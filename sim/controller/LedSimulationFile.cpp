/*
 * Reads LED register values from an INI-style text file. The raw bytes are decoded to 8-bit text,
 * and the keys of the first [LED] section are collected. Each group-register key, such as s3-a00d,
 * is then parsed as hexadecimal into slot 5g + r of the result.
 */
#include "LedSimulationFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace qzsim {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  // Strips spaces, tabs and line ends from both ends; an all-blank line becomes empty.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// UTF-16LE with a byte-order mark becomes 8-bit text (the keys and values are
// ASCII); UTF-8 loses its mark.
std::string decode(const std::string& raw) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
    std::string text;
    // Units from 0x80 up turn into '?', and a trailing odd byte is dropped.
    for (size_t i = 2; i + 1 < raw.size(); i += 2) {
      const unsigned unit = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
      text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
  }
  if (raw.rfind("\xEF\xBB\xBF", 0) == 0) {
    return raw.substr(3);
  }
  return raw;
}

// As the programs read these values: leading blanks, an optional 0x, hexadecimal
// digits up to the first other character. Empty text is no value.
std::optional<uint32_t> hexValue(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  size_t i = 0;
  // Text of just 0x, or text with no leading hex digit, still yields 0, since only empty text
  // counts as no value.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    i = 2;
  }
  uint64_t value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
    // Clamped at 0xFFFFFFFF after each digit, so nine or more F digits stay at the maximum instead
    // of wrapping.
    value = std::min<uint64_t>((value << 4) | digit, 0xFFFFFFFFu);
  }
  return static_cast<uint32_t>(value);
}

// Keys of the first "LED" section, lower case; the first occurrence of a key wins.
std::map<std::string, std::string> ledSection(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  std::string line;
  bool inLed = false;
  bool seenLed = false;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';') {
      continue;
    }
    if (line.front() == '[') {
      const auto close = line.find(']');
      // Section names match regardless of case and inner blanks, so [ Led ] counts; a second LED
      // section is skipped because seenLed is already set.
      const bool isLed = close != std::string::npos && lower(trim(line.substr(1, close - 1))) == "led";
      inLed = isLed && !seenLed;
      seenLed |= isLed;
      continue;
    }
    const auto equals = line.find('=');
    if (inLed && equals != std::string::npos) {
      // emplace leaves an existing key unchanged, so the first line for a key wins; lines without
      // = are ignored.
      keys.emplace(lower(trim(line.substr(0, equals))), trim(line.substr(equals + 1)));
    }
  }
  return keys;
}

} // namespace

std::optional<LedValues> readLedSimulationFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Only a file that cannot be opened gives no result; a file without an LED section still returns
  // values, with no slot assigned.
  if (!in) {
    return std::nullopt;
  }
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto keys = ledSection(decode(raw));
  static const char* const groups[] = {"s0", "s3", "s5", "disable"};
  static const char* const registers[] = {"a00b", "a00c", "a00d", "a00e", "a00f"};
  LedValues values;
  for (size_t g = 0; g < 4; ++g) {
    for (size_t r = 0; r < 5; ++r) {
      auto it = keys.find(std::string(groups[g]) + "-" + registers[r]);
      if (it != keys.end()) {
        // The key s3-a00d goes to slot 1 * 5 + 2 = 7; an absent key leaves its slot as it was.
        values[g * 5 + r] = hexValue(it->second);
      }
    }
  }
  return values;
}

} // namespace qzsim
