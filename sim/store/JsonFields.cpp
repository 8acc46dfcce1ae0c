/*
 * Reads typed fields from nlohmann::json values, giving the fallback on any missing or mistyped
 * field or non-object input. It also turns byte images into rows of hex text and back.
 * exactRowsToBytes checks the strict row layout first, then hands the same rows to rowsToBytes for
 * the conversion.
 */
#include "JsonFields.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "SimText.h"

namespace qzsim::jsonf {

const nlohmann::json& section(const nlohmann::json& json, const char* key) {
  // A static empty object lets the returned reference outlive the call when nothing is found.
  static const nlohmann::json empty = nlohmann::json::object();
  if (!json.is_object()) {
    return empty;
  }
  const auto it = json.find(key);
  return it == json.end() ? empty : *it;
}

uint64_t number(const nlohmann::json& json, const char* key, uint64_t fallback) {
  if (!json.is_object()) {
    return fallback;
  }
  const auto it = json.find(key);
  if (it == json.end()) {
    return fallback;
  }
  if (it->is_number_unsigned()) {
    return it->get<uint64_t>();
  }
  if (it->is_number_integer()) {
    const int64_t v = it->get<int64_t>();
    // A negative integer gives the fallback instead of wrapping to a large unsigned value.
    return v < 0 ? fallback : static_cast<uint64_t>(v);
  }
  uint64_t value = 0;
  // Strings go through parseNumber; a string it rejects gives the fallback.
  if (it->is_string() && parseNumber(it->get<std::string>(), value)) {
    return value;
  }
  return fallback;
}

bool flag(const nlohmann::json& json, const char* key, bool fallback) {
  if (!json.is_object()) {
    return fallback;
  }
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string text(const nlohmann::json& json, const char* key, const std::string& fallback) {
  if (!json.is_object()) {
    return fallback;
  }
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : fallback;
}

nlohmann::json bytesToRows(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  nlohmann::json rows = nlohmann::json::array();
  // Example: 20 bytes give two rows, 16 pairs then 4, each pair two upper-case digits with single
  // blanks between.
  for (size_t row = 0; row < size; row += 16) {
    std::string line;
    for (size_t i = row; i < row + 16 && i < size; ++i) {
      if (i != row) {
        line += ' ';
      }
      line += digits[bytes[i] >> 4];
      line += digits[bytes[i] & 0xF];
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

bool rowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size) {
  if (!rows.is_array()) {
    return false;
  }
  std::vector<uint8_t> parsed;
  for (const auto& row : rows) {
    if (!row.is_string()) {
      return false;
    }
    const std::string line = row.get<std::string>();
    int nibbles = 0;
    unsigned current = 0;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) {
        // Digits are combined two at a time: "1c" gives 1*16+12 = 28. Lower-case digits are
        // accepted.
        current = current * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
        if (++nibbles == 2) {
          parsed.push_back(static_cast<uint8_t>(current));
          nibbles = 0;
          current = 0;
        }
      } else if (c != ' ' || nibbles != 0) {
        return false;
      }
    }
    if (nibbles != 0) {
      return false;
    }
  }
  // The count is checked over all rows together, so rows may split the bytes any way. bytes stays
  // untouched until the whole image parses.
  if (parsed.size() != size) {
    return false;
  }
  std::copy(parsed.begin(), parsed.end(), bytes);
  return true;
}

bool exactRowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size, std::string& problem) {
  constexpr size_t PER_ROW = 16;
  // Example: a 256-byte image needs exactly 16 rows.
  const size_t rowCount = size / PER_ROW;
  if (!rows.is_array() || rows.size() != rowCount) {
    problem = "not " + std::to_string(rowCount) + " rows";
    return false;
  }
  // rowsToBytes takes any grouping of the digits; here each row must be
  // exactly its bytes, two digits each, apart.
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t row = 0; row < rowCount; ++row) {
    std::vector<std::string> pairs;
    // A row that is not a string leaves pairs empty, so it fails the check below.
    if (rows[row].is_string()) {
      std::istringstream words(rows[row].get<std::string>());
      // Runs of blanks yield empty words, which are dropped, so extra spacing passes both this
      // check and rowsToBytes.
      for (std::string word; std::getline(words, word, ' ');) {
        if (!word.empty()) {
          pairs.push_back(word);
        }
      }
    }
    const bool wellFormed = pairs.size() == PER_ROW && std::all_of(pairs.begin(), pairs.end(), [&](const std::string& pair) {
      return pair.size() == 2 && isHex(pair[0]) && isHex(pair[1]);
    });
    if (!wellFormed) {
      problem = "row " + std::to_string(row) + " is not " + std::to_string(PER_ROW) + " two-digit hexadecimal bytes";
      return false;
    }
  }
  return rowsToBytes(rows, bytes, size);
}

} // namespace qzsim::jsonf
