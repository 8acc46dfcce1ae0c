// Readers for the state files. Most are lenient: a missing field, or one that
// is not of its kind at all, gives the default, so older files and files
// written by newer tools both load. What would lose data is refused instead:
// a key given twice, a number outside its field's range.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qzsim::jsonf {

// The text of a state file as JSON. False, with problem, for text that is not
// JSON or that gives one key twice in an object (a plain parse would keep the
// last one without a word).
bool parse(const std::string& text, nlohmann::json& json, std::string& problem);

// The whole numbers a field can hold.
struct Range {
  int64_t min;
  uint64_t max;
};
template <class T>
constexpr Range rangeOf() {
  return {static_cast<int64_t>(std::numeric_limits<T>::min()), static_cast<uint64_t>(std::numeric_limits<T>::max())};
}

// Whether item (a JSON number or a "0x..." / decimal string) is a number in
// range; when Inside, value holds it (two's complement when negative). A
// fraction counts as Outside.
enum class Fit { NotANumber, Inside, Outside };
Fit fit(const nlohmann::json& item, Range range, uint64_t& value);
// "NAME is ITEM, out of its range MIN to MAX".
std::string outside(const std::string& name, const nlohmann::json& item, Range range);

// Numbers may be JSON numbers or "0x..." / decimal strings. Absent, or not a
// number: value stays. A number outside range: false, problem names key.
template <class T>
bool number(const nlohmann::json& json, const char* key, T& value, std::string& problem, Range range = rangeOf<T>()) {
  if (!json.is_object()) {
    return true;
  }
  const auto it = json.find(key);
  if (it == json.end()) {
    return true;
  }
  uint64_t read = 0;
  switch (fit(*it, range, read)) {
  case Fit::NotANumber: return true;
  case Fit::Inside: value = static_cast<T>(read); return true;
  case Fit::Outside: break;
  }
  problem = outside(key, *it, range);
  return false;
}
// A problem found inside part (a key, or "[n]" of an array) of the section
// being read: its path gains that part. Returns ok.
bool within(const std::string& part, bool ok, std::string& problem);
bool flag(const nlohmann::json& json, const char* key, bool fallback);
std::string text(const nlohmann::json& json, const char* key, const std::string& fallback);
const nlohmann::json& section(const nlohmann::json& json, const char* key);

// Byte images as rows of 16 hexadecimal pairs ("00 1C C4 ..."), for people.
nlohmann::json bytesToRows(const uint8_t* bytes, size_t size);
// Fills bytes from rows; returns false (and leaves bytes alone) when malformed.
bool rowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size);
// The strict reading, for images that must never be made up: exactly size / 16
// rows of 16 two-digit hexadecimal bytes separated by blanks. Otherwise false,
// bytes left alone and problem naming what is wrong.
bool exactRowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size, std::string& problem);

} // namespace qzsim::jsonf
