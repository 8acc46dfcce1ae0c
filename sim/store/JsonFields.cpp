#include "JsonFields.h"

#include <cctype>

#include "SimText.h"

namespace qzsim::jsonf {

const nlohmann::json& section(const nlohmann::json& json, const char* key) {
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
    return v < 0 ? fallback : static_cast<uint64_t>(v);
  }
  uint64_t value = 0;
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
  if (parsed.size() != size) {
    return false;
  }
  std::copy(parsed.begin(), parsed.end(), bytes);
  return true;
}

} // namespace qzsim::jsonf
