/*
 * Turns the text of a controller's show output into a ControllerView, one line at a time. Lines
 * after "eFuse" that read as a hex row offset plus sixteen bytes fill the 256-byte image, and
 * lines after the LED heading fill the twenty registers group by group. Every other line is
 * matched by its label through field(). The view is valid only when sixteen eFuse rows, four LED
 * rows, a MAC line and a State line were read and the LED mode is non-negative. blockInForce, item
 * and itemUsed then read straight from the parsed eFuse image.
 */
#include "ControllerView.h"

#include <cstdio>
#include <sstream>

namespace qzbench {

namespace {

// The text after "label:" on a line that starts (after blanks) with label.
std::optional<std::string> field(const std::string& line, const std::string& label) {
  const size_t start = line.find_first_not_of(' ');
  // The colon must follow the label directly: for "  LED mode: 31", start is 2, the colon sits at
  // 10, and the value is "31".
  if (start == std::string::npos || line.compare(start, label.size(), label) != 0 ||
      line.size() <= start + label.size() || line[start + label.size()] != ':') {
    return std::nullopt;
  }
  const size_t value = line.find_first_not_of(' ', start + label.size() + 1);
  return value == std::string::npos ? std::string() : line.substr(value);
}

} // namespace

ControllerView ControllerView::parse(const std::string& text) {
  ControllerView view;
  view.text = text;
  std::istringstream lines(text);
  std::string line;
  int rows = 0;
  int ledRows = 0;
  bool inEfuse = false;
  bool inLed = false;
  bool macSeen = false;
  bool stateSeen = false;
  while (std::getline(lines, line)) {
    if (line == "eFuse") {
      inEfuse = true;
      continue;
    }
    if (line.rfind("LED registers in force", 0) == 0) {
      inLed = true;
      continue;
    }
    unsigned row = 0;
    unsigned b[16];
    // All 17 conversions must succeed, and the row must be a multiple of 16 below 256, so row + 15
    // stays inside the 256-byte image.
    if (inEfuse && std::sscanf(line.c_str(), " %2X: %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X", &row,
                               &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9], &b[10], &b[11],
                               &b[12], &b[13], &b[14], &b[15]) == 17 &&
        row < 256 && row % 16 == 0) {
      for (int i = 0; i < 16; ++i) {
        view.efuse[row + static_cast<unsigned>(i)] = static_cast<uint8_t>(b[i]);
      }
      ++rows;
      continue;
    }
    if (inLed) {
      static const char* const groups[4] = {"S0", "S3", "S5", "Disable"};
      for (int g = 0; g < 4; ++g) {
        if (std::optional<std::string> values = field(line, groups[g])) {
          unsigned v[5];
          if (std::sscanf(values->c_str(), "%X %X %X %X %X", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
            for (int r = 0; r < 5; ++r) {
              view.ledInForce[static_cast<size_t>(5 * g + r)] = static_cast<uint16_t>(v[r]);
            }
            ++ledRows;
          }
        }
      }
      // Until four groups are read, every line in the LED section is consumed here; after that,
      // labelled lines reach the branches below.
      if (ledRows == 4) {
        inLed = false;
      }
      continue;
    }
    if (auto value = field(line, "MAC address")) {
      // The first 17 characters are the six colon-separated hex pairs.
      view.mac = value->substr(0, 17);
      macSeen = true;
    } else if (auto ids = field(line, "Subsystem IDs")) {
      view.subsystem = ids->substr(0, ids->find(" ("));
    } else if (auto mode = field(line, "LED mode")) {
      view.ledMode = std::atoi(mode->c_str());
    } else if (auto blocks = field(line, "LED blocks")) {
      view.ledBlocks = std::atoi(blocks->c_str());
    } else if (auto items = field(line, "Patch items")) {
      int used = 0;
      // The used count is read but dropped, and freeItems keeps 0 if the text does not match.
      std::sscanf(items->c_str(), "%d used, %d free", &used, &view.freeItems);
    } else if (auto state = field(line, "State")) {
      view.enabled = state->rfind("enabled", 0) == 0;
      const size_t start = state->find("driver start ");
      // 13 is the length of "driver start ".
      view.driverStart = start == std::string::npos ? -1 : std::atoi(state->c_str() + start + 13);
      stateSeen = true;
    }
  }
  view.valid = rows == 16 && ledRows == 4 && macSeen && stateSeen && view.ledMode >= 0;
  return view;
}

std::optional<std::array<uint16_t, 20>> ControllerView::blockInForce() const {
  if (ledMode != 31 || ledBlocks <= 0) {
    return std::nullopt;
  }
  // The block is 40 bytes of 16-bit little-endian words, the Disable group
  // first, then S5, S3 and S0; the second burn lies at 0xAA, the first at 0xD8.
  const size_t base = ledBlocks >= 2 ? 0xAA : 0xD8;
  std::array<uint16_t, 20> values{};
  for (int word = 0; word < 20; ++word) {
    // Words 0–4 map to group 3 (Disable) and words 15–19 to group 0 (S0); for example, word 7
    // becomes group 2 (S5), register 2, read from base + 14.
    const int group = 3 - word / 5;
    const int reg = word % 5;
    const size_t at = base + 2 * static_cast<size_t>(word);
    values[static_cast<size_t>(5 * group + reg)] = static_cast<uint16_t>(efuse[at] | efuse[at + 1] << 8);
  }
  return values;
}

std::array<uint8_t, 6> ControllerView::item(int n) const {
  std::array<uint8_t, 6> bytes{};
  for (size_t i = 0; i < 6; ++i) {
    // Item n occupies the six bytes from 0x12 + 6n, so item 2 spans 0x1E–0x23.
    bytes[i] = efuse[0x12 + 6 * static_cast<size_t>(n) + i];
  }
  return bytes;
}

bool ControllerView::itemUsed(int n) const {
  // An item counts as used when any of its bytes is non-zero, and an all-zero item is free.
  for (uint8_t byte : item(n)) {
    if (byte != 0) {
      return true;
    }
  }
  return false;
}

} // namespace qzbench
