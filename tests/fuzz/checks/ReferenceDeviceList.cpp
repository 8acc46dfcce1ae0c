/*
 * Reads a device list into ReferenceDevice entries apart from the store's decoder.
 * referenceDeviceList first runs a SAX pass through RepeatedKeys to refuse text that is not JSON
 * or that repeats a key in one object. It then parses the text again as a tree and lets readEntry
 * fill one entry per element of "devices". readEntry overwrites only the fields that are present
 * with the right JSON type, so the ReferenceDevice defaults stand for the rest. readNumber decides
 * whether each number field is used, ignored or refuses the whole list, and problem carries the
 * reason for a refusal.
 */
#include "ReferenceDeviceList.h"

#include <set>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"

namespace qzfuzz {

namespace {

using nlohmann::json;

// Finds a key given twice in one object, as the parser walks the text.
class RepeatedKeys : public nlohmann::json_sax<json> {
public:
  // Once set it stays set: one repeat anywhere refuses the text.
  bool found = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Each object gets its own key set, so {"a":{"a":1}} holds no repeat; the inner "a" goes into
  // the inner set.
  bool start_object(std::size_t) override {
    m_objects.emplace_back();
    return true;
  }
  bool key(string_t& name) override {
    // insert reports false when the name is already in the innermost open object's set.
    found = found || !m_objects.back().insert(name).second;
    return true;
  }
  bool end_object() override {
    m_objects.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    m_objects.emplace_back();  // arrays hold no keys: a placeholder keeps the nesting
    return true;
  }
  bool end_array() override {
    m_objects.pop_back();
    return true;
  }
  // Returning false stops the parse and makes sax_parse return false, which is reported as not
  // JSON.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
  // One set for each open object or array, innermost last; start and end calls keep it balanced.
  std::vector<std::set<std::string>> m_objects;
};

enum class Number { None, Valid, Invalid };

// A number field: None leaves the entry's own, Invalid refuses the list.
Number readNumber(const json& item, uint64_t maximum, uint64_t& value) {
  // Any fraction, even 1.0 as written, refuses the list.
  if (item.is_number_float()) {
    return Number::Invalid;
  }
  if (item.is_number_unsigned() || item.is_number_integer()) {
    // The parser stores non-negative integers as unsigned, so only a negative value reaches this
    // test.
    if (item.is_number_integer() && !item.is_number_unsigned() && item.get<int64_t>() < 0) {
      return Number::Invalid;
    }
    value = item.get<uint64_t>();
    return value <= maximum ? Number::Valid : Number::Invalid;
  }
  // Booleans, null, arrays and objects leave the entry's own value.
  if (!item.is_string()) {
    return Number::None;
  }
  const std::string text = item.get<std::string>();
  const bool negative = text.starts_with("-");
  const std::string unsignedText = text.substr(negative ? 1 : 0);
  // More than two characters are needed: "0x" alone is read as decimal digits and is no number,
  // because of the 'x'.
  const bool hex = unsignedText.size() > 2 && (unsignedText.starts_with("0x") || unsignedText.starts_with("0X"));
  const std::string digits = unsignedText.substr(hex ? 2 : 0);
  const std::string allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) {
    return Number::None;
  }
  // The sign is judged only after the shape: "-12" refuses the list, but "-abc" is no number.
  if (negative) {
    return Number::Invalid;
  }
  // Leading zeros make no number larger; past 16 significant digits a
  // number is beyond every range here.
  const size_t first = digits.find_first_not_of('0');
  // An all-zero text such as "000" reads as "0".
  const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
  // Sixteen digits fit in 64 bits in either base, so stoull cannot overflow, and 17 significant
  // digits exceed 0xFFFFFFFF either way.
  if (significant.size() > 16) {
    return Number::Invalid;
  }
  // For example, "0x1F" reads as 31 and "007" as 7.
  const unsigned long long read = std::stoull(significant, nullptr, hex ? 16 : 10);
  value = read;
  return read <= maximum ? Number::Valid : Number::Invalid;
}

// A key that is missing or not a string keeps the fallback, which is the entry's current value.
std::wstring textField(const json& entry, const char* key, const std::wstring& fallback) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? wideText(it->get<std::string>()) : fallback;
}

// Returns false only for an out-of-range or malformed number; a non-object element still counts as
// a default entry.
bool readEntry(const json& entry, ReferenceDevice& device, std::string& problem) {
  if (!entry.is_object()) {
    return true;
  }
  device.instanceId = textField(entry, "instanceId", device.instanceId);
  device.enumerator = textField(entry, "enumerator", device.enumerator);
  device.description = textField(entry, "description", device.description);
  device.location = textField(entry, "location", device.location);
  device.driverVersion = textField(entry, "driverVersion", device.driverVersion);
  device.className = textField(entry, "class", device.className);
  // IDs are appended in order, and non-string elements are skipped.
  if (const auto ids = entry.find("hardwareIds"); ids != entry.end() && ids->is_array()) {
    for (const json& id : *ids) {
      if (id.is_string()) {
        device.hardwareIds.push_back(wideText(id.get<std::string>()));
      }
    }
  }
  if (const auto name = entry.find("friendlyName"); name != entry.end() && name->is_string()) {
    device.friendlyName = wideText(name->get<std::string>());
  }
  if (const auto enabled = entry.find("enabled"); enabled != entry.end() && enabled->is_boolean()) {
    device.enabled = enabled->get<bool>();
  }
  // Each maximum is the field's range; for example, position 2147483648 refuses the list.
  const std::pair<const char*, uint64_t> numbers[] = {{"position", 0x7FFFFFFF}, {"problemCode", 0xFFFFFFFF}};
  for (const auto& [key, maximum] : numbers) {
    const auto it = entry.find(key);
    uint64_t value = 0;
    const Number read = it == entry.end() ? Number::None : readNumber(*it, maximum, value);
    if (read == Number::Invalid) {
      // The reason shows the JSON as given, for example "position is -1".
      problem = std::string(key) + " is " + it->dump();
      return false;
    }
    if (read == Number::Valid) {
      if (std::string_view(key) == "position") {
        device.position = static_cast<int64_t>(value);
      } else {
        device.problemCode = static_cast<uint32_t>(value);
      }
    }
  }
  return true;
}

} // namespace

std::optional<std::vector<ReferenceDevice>> referenceDeviceList(std::string_view text, std::string& problem) {
  RepeatedKeys repeated;
  if (!json::sax_parse(text, &repeated)) {
    problem = "not JSON";
    return std::nullopt;
  }
  if (repeated.found) {
    problem = "a key given twice";
    return std::nullopt;
  }
  // The SAX pass has already accepted this text, and repeated keys are already refused, so no
  // key's value depends on which copy the tree keeps.
  const json whole = json::parse(text);
  // contains is tested before the const operator[] so that the lookup only runs for a key that is
  // present.
  if (!whole.is_object() || !whole.contains("devices") || !whole["devices"].is_array()) {
    problem = "no list of devices";
    return std::nullopt;
  }
  std::vector<ReferenceDevice> devices;
  for (const json& entry : whole["devices"]) {
    // The entry is added with its defaults before it is read, so any one bad entry discards the
    // whole list.
    if (!readEntry(entry, devices.emplace_back(), problem)) {
      return std::nullopt;
    }
  }
  return devices;
}

} // namespace qzfuzz
