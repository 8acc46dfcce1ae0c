#include "DeviceListShape.h"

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
  case 0: return std::to_string(choices.number(1));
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

std::string entry(FuzzChoices& choices, const std::string& gap) {
  enum class Kind { Text, Ids, Number, Flag };
  static const std::pair<const char*, Kind> fields[] = {
      {"instanceId", Kind::Text},   {"enumerator", Kind::Text},    {"hardwareIds", Kind::Ids},
      {"description", Kind::Text},  {"friendlyName", Kind::Text},  {"location", Kind::Text},
      {"driverVersion", Kind::Text}, {"class", Kind::Text},        {"position", Kind::Number},
      {"problemCode", Kind::Number}, {"enabled", Kind::Flag},
  };
  switch (choices.pick(24)) {
  case 21: return "null";
  case 22: return "\"entry\"";
  case 23: return "[]";
  default: break;
  }
  std::string object = "{";
  bool first = true;
  for (const auto& [name, kind] : fields) {
    const unsigned presence = choices.pick(10);  // 0-6: there, 7: missing, 8: other kind, 9: twice
    const unsigned times = presence == 7 ? 0 : presence == 9 ? 2 : 1;
    for (unsigned t = 0; t < times; ++t) {
      std::string value;
      if (presence == 8) {
        value = otherKind(choices);
      } else if (kind == Kind::Text) {
        value = textValue(choices);
      } else if (kind == Kind::Ids) {
        value = idsValue(choices);
      } else if (kind == Kind::Number) {
        value = numberValue(choices);
      } else {
        value = choices.chance(2) ? "false" : "true";
      }
      object += (first ? "" : ",") + gap + "  " + quoted(name) + ": " + value;
      first = false;
    }
  }
  return object + gap + "}";
}

} // namespace

std::string shapedDeviceList(FuzzChoices& choices) {
  const std::string gap = choices.chance(2) ? "" : "\n  ";
  const unsigned entries = (choices.pick(4) + 1) % 4;
  std::string list = "[";
  for (unsigned i = 0; i < entries; ++i) {
    list += (i == 0 ? "" : ",") + gap + entry(choices, gap);
  }
  list += gap + "]";
  std::string text;
  switch (choices.pick(16)) {
  case 12: text = "{\"other\": " + list + "}"; break;
  case 13: text = "{\"devices\": {}}"; break;
  case 14: text = "{\"devices\": " + list + ", \"devices\": []}"; break;
  case 15: text = list; break;
  default: text = "{\"devices\": " + list + "}\n"; break;
  }
  if (choices.chance(32)) {
    text.resize(choices.number(2) % (text.size() + 1));  // cut short
  }
  return text;
}

} // namespace qzfuzz
