#include "DeviceListShape.h"

#include <iterator>
#include <optional>
#include <vector>

namespace qzfuzz {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string textValue(FuzzChoices& choices) {
  // JSON string bodies: escapes, other scripts, blanks at the ends.
  static const char* const texts[] = {
      "PCI\\\\VEN_0002&DEV_0002&SUBSYS_00020002", "Ethernet controller", "",
      "PCI bus 3, device 0, function 0", "10.1.2.3", "Net", "\\u00e9t\\u00e9 ", " x ", "a\\\"b",
      "\\ud83d\\ude00", "\xE7\x95\x8C\xE9\x9D\xA2", "\\u0000x", "ACPI\\\\PNP0A08", "e\xCC\x81", "\\t\\n"};
  return quoted(choices.oneOf(texts));
}

std::string numberValue(FuzzChoices& choices) {
  static const char* const edges[] = {"0",          "1",           "2147483647", "2147483648", "4294967295",
                                      "4294967296", "-1",          "-0",         "1.0",        "1e2",
                                      "18446744073709551615", "18446744073709551616", "-2147483648", "0.5"};
  static const char* const texts[] = {"\"0x0\"",        "\"0x7FFFFFFF\"", "\"0x80000000\"", "\"0XFFFFFFFF\"",
                                      "\"0x100000000\"", "\"-0\"",        "\"-1\"",         "\"0x\"",
                                      "\"12\"",         "\" 1\"",         "\"+1\"",         "\"0x1g\"",
                                      "\"\"",           "\"00000000000000000001\"", "\"-0x0\"", "\"2147483648\""};
  switch (choices.pick(4)) {
  case 0: return std::to_string(choices.number(1) + 1);  // the plainest is 1: no new entry's number
  case 1: return choices.oneOf(edges);
  case 2: return choices.oneOf(texts);
  default: return std::to_string(choices.number(choices.pick(9)));
  }
}

// A value of the kind no field of this name holds.
std::string otherKind(FuzzChoices& choices) {
  static const char* const values[] = {"null", "true", "7", "\"7\"", "[]", "{}", "[\"a\"]", "1.5"};
  return choices.oneOf(values);
}

std::string idsValue(FuzzChoices& choices) {
  // Two IDs when nothing else is chosen: a reader that keeps one shows.
  const unsigned ids = (choices.pick(5) + 2) % 5;
  std::string list = "[";
  for (unsigned i = 0; i < ids; ++i) {
    list += (i == 0 ? "" : ", ") + (choices.chance(8) ? otherKind(choices) : textValue(choices));
  }
  return list + "]";
}

enum class Kind { Text, Ids, Number, Flag };

struct Field {
  const char* name;
  Kind kind;
};

constexpr Field kFields[] = {
    {"instanceId", Kind::Text},   {"enumerator", Kind::Text},    {"hardwareIds", Kind::Ids},
    {"description", Kind::Text},  {"friendlyName", Kind::Text},  {"location", Kind::Text},
    {"driverVersion", Kind::Text}, {"class", Kind::Text},        {"position", Kind::Number},
    {"problemCode", Kind::Number}, {"enabled", Kind::Flag},
};
constexpr unsigned kFieldCount = std::size(kFields);

std::string fieldValue(FuzzChoices& choices, Kind kind) {
  switch (kind) {
  case Kind::Text: return textValue(choices);
  case Kind::Ids: return idsValue(choices);
  case Kind::Number: return numberValue(choices);
  default: return choices.chance(2) ? "true" : "false";  // the plainest is what no new entry holds
  }
}

struct FieldLayout {
  unsigned times = 1;
  std::optional<std::string> value;  // until the values' turn, only one a change gave
};

struct EntryLayout {
  std::optional<std::string> instead;  // a value of another kind than an object
  FieldLayout fields[kFieldCount];
};

// What a change to an entry does: to one of its fields, or to the whole.
enum class Change : unsigned { FieldMissing, FieldTwice, FieldOtherKind, FieldValue, NoObject, Count };

void applyChange(FuzzChoices& choices, std::vector<EntryLayout>& entries) {
  const auto change = static_cast<Change>(choices.pick(static_cast<unsigned>(Change::Count)));
  EntryLayout& entry = entries[choices.pick(static_cast<unsigned>(entries.size()))];
  if (change == Change::NoObject) {
    static const char* const instead[] = {"null", "\"entry\"", "[]"};
    entry.instead = choices.oneOf(instead);
    return;
  }
  const unsigned field = choices.pick(kFieldCount);
  switch (change) {
  case Change::FieldMissing: entry.fields[field].times = 0; break;
  case Change::FieldTwice: entry.fields[field].times = 2; break;
  case Change::FieldOtherKind: entry.fields[field].value = otherKind(choices); break;
  default: entry.fields[field].value = fieldValue(choices, kFields[field].kind); break;
  }
}

std::string entryText(const EntryLayout& entry, const std::string& gap) {
  if (entry.instead) {
    return *entry.instead;
  }
  std::string object = "{";
  bool first = true;
  for (unsigned f = 0; f < kFieldCount; ++f) {
    for (unsigned t = 0; t < entry.fields[f].times; ++t) {
      object += (first ? "" : ",") + gap + "  " + quoted(kFields[f].name) + ": " + *entry.fields[f].value;
      first = false;
    }
  }
  return object + gap + "}";
}

} // namespace

std::string shapedDeviceList(FuzzChoices& choices) {
  // The layout first: the number of entries, changes to them (each what,
  // which entry, which field, how), the list's own shape; then every
  // field's value in order. Every field's layout is a few bytes away, the
  // last field's as the first's.
  std::vector<EntryLayout> entries((choices.pick(4) + 1) % 4);
  if (!entries.empty()) {
    for (unsigned changes = choices.pick(8); changes > 0; --changes) {
      applyChange(choices, entries);
    }
  }
  const std::string gap = choices.chance(2) ? "" : "\n  ";
  const unsigned wrapping = choices.pick(16);
  std::optional<size_t> cut;
  if (choices.chance(32)) {
    cut = static_cast<size_t>(choices.number(2));
  }
  for (EntryLayout& entry : entries) {
    for (unsigned f = 0; f < kFieldCount; ++f) {
      std::string own = fieldValue(choices, kFields[f].kind);
      if (!entry.fields[f].value) {
        entry.fields[f].value = std::move(own);
      }
    }
  }
  std::string list = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    list += (i == 0 ? "" : ",") + gap + entryText(entries[i], gap);
  }
  list += gap + "]";
  std::string text;
  switch (wrapping) {
  case 12: text = "{\"other\": " + list + "}"; break;
  case 13: text = "{\"devices\": {}}"; break;
  case 14: text = "{\"devices\": " + list + ", \"devices\": []}"; break;
  case 15: text = list; break;
  default: text = "{\"devices\": " + list + "}\n"; break;
  }
  if (cut) {
    text.resize(*cut % (text.size() + 1));  // cut short
  }
  return text;
}

} // namespace qzfuzz
