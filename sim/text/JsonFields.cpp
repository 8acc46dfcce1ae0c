/*
 * Reads and writes the JSON of state files: parse runs the library parser with a callback that
 * tracks the path of each object and array, so the first repeated key can be named. fit and its
 * helpers check whole numbers, given as JSON numbers or as decimal or 0x strings, against a
 * field's range. The row helpers turn byte images into and out of lines of hexadecimal pairs.
 * Problems read as paths such as devices[2].name, built by joined, and within adds a part to a
 * problem as it travels outward through nested readers.
 */
#include "JsonFields.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "SimText.h"

namespace qzsim::jsonf {

const nlohmann::json& section(const nlohmann::json& json, const char* key) {
  // A static empty object lets a missing section, or a json that is no object, still be returned
  // by reference, so the lenient readers give their defaults.
  static const nlohmann::json empty = nlohmann::json::object();
  if (!json.is_object()) {
    return empty;
  }
  const auto it = json.find(key);
  return it == json.end() ? empty : *it;
}

namespace {

// One object or array being parsed, for the path of what it holds.
struct Level {
  bool object = false;
  std::string path;
  std::set<std::string> keys;
  std::string key;   // the object's latest key
  size_t index = 0;  // the array's next element
};

std::string joined(const std::string& path, const std::string& part) {
  // A part starting with '[', or one on an empty path, is appended directly; any other part goes
  // after a dot. "" then "devices" gives "devices", "[2]" gives "devices[2]", and "name" gives
  // "devices[2].name".
  return path.empty() || (!part.empty() && part.front() == '[') ? path + part : path + "." + part;
}

// Called before the new level is pushed, so it names the value about to start from the enclosing
// level's latest key or next index; the top-level value gets the empty path.
std::string childPath(const std::vector<Level>& levels) {
  if (levels.empty()) {
    return "";
  }
  const Level& parent = levels.back();
  return joined(parent.path, parent.object ? parent.key : "[" + std::to_string(parent.index) + "]");
}

// A whole number written as text: optional minus, then decimal or 0x hex digits.
Fit fitText(const std::string& text, bool& negative, uint64_t& magnitude) {
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  // Hex needs a digit after the prefix, so "0x" alone falls to decimal and fails on the x, while
  // "" and "-" have no digits.
  const bool isHex = text.size() > sign + 2 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X');
  const size_t first = sign + (isHex ? 2 : 0);
  const unsigned base = isHex ? 16 : 10;
  if (first >= text.size()) {
    return Fit::NotANumber;
  }
  negative = sign != 0;
  magnitude = 0;
  bool overflow = false;
  for (size_t i = first; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A character that is no digit of the base gets the base itself, so the test below rejects it;
    // a '+' or a blank ends in NotANumber.
    const unsigned digit = std::isdigit(c) ? c - '0' : (isHex && std::isxdigit(c) ? std::toupper(c) - 'A' + 10 : base);
    if (digit >= base) {
      return Fit::NotANumber;
    }
    // Overflow is noted before the multiply wraps magnitude, and the loop goes on, so a bad
    // character later still gives NotANumber rather than Outside.
    overflow = overflow || magnitude > (std::numeric_limits<uint64_t>::max() - digit) / base;
    magnitude = magnitude * base + digit;
  }
  return overflow ? Fit::Outside : Fit::Inside;
}

// Masks (0xFF, 0xFFFF, ...) read best in hexadecimal.
std::string rangeEnd(uint64_t value) {
  // Only all-ones values above 9 turn hexadecimal: 255 gives 0xFF, while 100 and 7 stay decimal.
  // For the uint64 maximum, value + 1 wraps to 0, so it is hex too.
  return value > 9 && (value & (value + 1)) == 0 ? hex(value) : std::to_string(value);
}

} // namespace

bool parse(const std::string& text, nlohmann::json& json, std::string& problem) {
  using Event = nlohmann::json::parse_event_t;
  std::vector<Level> levels;
  std::string twice;
  // A finished value or closed container is one element of an enclosing array and moves its index
  // on; in an object the key event sets the path.
  const auto elementDone = [&levels] {
    if (!levels.empty() && !levels.back().object) {
      ++levels.back().index;
    }
  };
  const nlohmann::json::parser_callback_t watch = [&](int, Event event, nlohmann::json& parsed) {
    switch (event) {
    case Event::object_start:
    case Event::array_start: levels.push_back({event == Event::object_start, childPath(levels), {}, {}, 0}); break;
    case Event::key:
      levels.back().key = parsed.get<std::string>();
      // Only the first repeat is kept, with its full path. Text that is not JSON is still reported
      // first, below.
      if (!levels.back().keys.insert(levels.back().key).second && twice.empty()) {
        twice = joined(levels.back().path, levels.back().key);
      }
      break;
    case Event::object_end:
    case Event::array_end:
      levels.pop_back();
      elementDone();
      break;
    case Event::value: elementDone(); break;
    }
    return true;
  };
  json = nlohmann::json::parse(text, watch, false);
  if (json.is_discarded()) {
    problem = "it is not JSON";
    return false;
  }
  if (!twice.empty()) {
    problem = "the key " + twice + " is given twice";
    return false;
  }
  return true;
}

Fit fit(const nlohmann::json& item, Range range, uint64_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  // Non-negative integers come as unsigned, so the signed branch sees only negatives; 0 minus the
  // cast gives the magnitude even for the int64 minimum.
  if (item.is_number_unsigned()) {
    magnitude = item.get<uint64_t>();
  } else if (item.is_number_integer()) {
    const int64_t signedValue = item.get<int64_t>();
    negative = signedValue < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(signedValue) : static_cast<uint64_t>(signedValue);
  } else if (item.is_number_float()) {
    return Fit::Outside;  // a fraction, or beyond 64 bits
  } else if (!item.is_string()) {
    return Fit::NotANumber;
  } else if (const Fit text = fitText(item.get<std::string>(), negative, magnitude); text != Fit::Inside) {
    return text;
  }
  // For min -128 this is 128; for a non-negative min it is meaningless, but it is read only when
  // min is below zero.
  const uint64_t lowest = 0 - static_cast<uint64_t>(range.min);  // the magnitude of a negative min
  // -1 against uint8 is Outside; against int8 it is Inside, stored as 0xFFFFFFFFFFFFFFFF, and
  // number's cast turns it back into -1.
  const bool inside = negative ? range.min < 0 && magnitude <= lowest : magnitude <= range.max;
  if (!inside) {
    return Fit::Outside;
  }
  value = negative ? 0 - magnitude : magnitude;
  return Fit::Inside;
}

std::string outside(const std::string& name, const nlohmann::json& item, Range range) {
  // For name port, item 70000 and the uint16 range this gives "port is 70000, out of its range 0
  // to 0xFFFF".
  return name + " is " + item.dump() + ", out of its range " + std::to_string(range.min) + " to " + rangeEnd(range.max);
}

bool within(const std::string& part, bool ok, std::string& problem) {
  if (!ok) {
    // "name is ..." within "[3]" becomes "[3].name is ...", then within "devices" it becomes
    // "devices[3].name is ...".
    problem = joined(part, problem);
  }
  return ok;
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
    // The last row holds what is left when size is no multiple of 16; size 0 gives an empty array.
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
  // Bytes are gathered apart and copied only when every row is good and the count is exactly size,
  // so a failure leaves bytes unchanged.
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
        // Two digits make a byte whatever the grouping: "001C" and "00 1C" both give 0x00, 0x1C.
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

bool exactRowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size, std::string& problem) {
  constexpr size_t PER_ROW = 16;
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
    if (rows[row].is_string()) {
      std::istringstream words(rows[row].get<std::string>());
      // Dropping empty words lets runs of blanks separate pairs; a row that is not a string keeps
      // no pairs and fails below.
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
