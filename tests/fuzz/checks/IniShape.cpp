#include "IniShape.h"

#include <cctype>
#include <cstdio>

namespace qzfuzz {

namespace {

std::string inCase(const std::string& text, bool upper) {
  std::string out = text;
  for (char& c : out) {
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Digits of a number: the ends of 16- and 32-bit ranges and their
// neighbours, or a number from the choices, in hexadecimal or decimal.
std::string digits(FuzzChoices& choices) {
  static const char* const edges[] = {"FFFF", "FFFFFFFF", "10000", "FFFE", "FFFFFFFE", "100000000", "7FFFFFFF",
                                      "80000000", "0", "1", "5", "1FFFFFFFF", "0000FFFF", "FFFFFFFFFFFFFFFF"};
  char text[32];
  switch (choices.pick(7)) {
  case 0: std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(choices.number(1))); return text;
  case 2: std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(choices.number(2))); return text;
  case 3: std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(choices.number(4))); return text;
  case 4: std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(choices.number(4))); return text;
  case 5: std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(choices.number(8))); return text;
  default: return choices.oneOf(edges);  // two choices in seven: readers go wrong at the ends of ranges
  }
}

std::string number(FuzzChoices& choices) {
  static const char* const signs[] = {"", "-", "+", "--", "+-"};
  static const char* const prefixes[] = {"0x", "", "0X", "x", "0x0x"};
  static const char* const after[] = {"g", " 1", " ;x", "G", ".5", "-", "\xEF\xBC\x91"};
  // The digits first: a range end is then two bytes away.
  const std::string written = digits(choices);
  std::string text = choices.oneOf(signs);
  text += choices.oneOf(prefixes);
  text += choices.chance(3) ? inCase(written, false) : written;
  if (choices.chance(3)) {  // most numbers end where their digits do
    text += choices.oneOf(after);
  }
  return text;
}

std::string blanks(FuzzChoices& choices) {
  static const char* const kinds[] = {"", " ", "\t", "  ", " \t", "\v", "\f"};
  return choices.oneOf(kinds);
}

std::string lineEnd(FuzzChoices& choices, bool last) {
  static const char* const ends[] = {"\n", "\r\n", "\n\n"};
  static const char* const lastEnds[] = {"\n", "", "\r\n", "\r"};
  return last ? choices.oneOfLast(lastEnds) : choices.oneOf(ends);
}

} // namespace

std::string IniShape::name(FuzzChoices& choices, const std::string& plain) {
  switch (choices.pick(8)) {
  case 1: return inCase(plain, false);
  case 2: return inCase(plain, true);
  case 3: return " " + plain;
  case 4: return plain + " ";
  case 5: return "\t" + plain + "\t";
  case 6: return plain.empty() ? plain : plain.substr(0, plain.size() - 1);
  default: return plain;
  }
}

std::string IniShape::value(FuzzChoices& choices) const {
  std::string inner;
  if (words.empty() || choices.chance(5)) {
    inner = number(choices);
  } else {
    static const char* const odd[] = {"", " ", "a b", "\xC3\xA9", "x=y", ";", "[x]", "\xE7\x95\x8C\xE9\x9D\xA2"};
    inner = choices.chance(4) ? choices.oneOf(odd) : words[choices.pick(static_cast<unsigned>(words.size()))];
  }
  switch (choices.pick(10)) {
  case 1: return "\"" + inner + "\"";
  case 2: return "'" + inner + "'";
  case 3: return "\"" + inner + " \"";
  case 4: return "\" " + inner + "\"";
  case 5: return "\"" + inner;
  case 6: return "\"" + inner + "'";
  case 7: return "\"\"" + inner;
  case 8: return "'" + inner + "\t'";
  default: return inner;
  }
}

std::string IniShape::file(FuzzChoices& choices) const {
  // The last line's end from the last byte: a file that ends without one is
  // one byte away, whatever comes before.
  const std::string lastEnd = lineEnd(choices, true);
  // Then every key's value in order, before any choice of layout: the first
  // bytes of a short input reach the first values.
  std::vector<std::string> values;
  for (const Section& section : sections) {
    for (size_t k = 0; k < section.keys.size(); ++k) {
      values.push_back(value(choices));
    }
  }
  std::vector<std::string> lines;
  if (choices.chance(16)) {
    lines.push_back(choices.chance(2) ? ";" + choices.bytes(8) : choices.bytes(8));
  }
  size_t nextValue = 0;
  for (const Section& section : sections) {
    const unsigned times = choices.pick(8);  // 0-5: once, 6: left out, 7: twice
    for (unsigned round = 0; round < (times == 7 ? 2u : times == 6 ? 0u : 1u); ++round) {
      switch (choices.pick(8)) {
      case 1: {
        // One choice after another: the operands of + are evaluated in no set order.
        std::string header = blanks(choices);
        header += "[" + name(choices, section.name) + "]";
        header += blanks(choices);
        lines.push_back(header);
        break;
      }
      case 2: lines.push_back("[" + section.name + "] ;" + choices.bytes(4)); break;
      case 3: break;  // keys with no header of their own
      case 4: lines.push_back("[" + section.name); break;
      case 5: lines.push_back("[" + section.name + "]]"); break;
      default: lines.push_back("[" + section.name + "]"); break;
      }
      for (const std::string& key : section.keys) {
        // The key's own value on its first line, a new one on any other.
        const std::string ownValue = round == 0 ? values[nextValue++] : value(choices);
        const auto keyLine = [&](const std::string& keyName, const std::string& keyValue) {
          std::string line = keyName + blanks(choices);
          line += "=" + blanks(choices);
          line += keyValue;
          line += blanks(choices);
          return line;
        };
        switch (choices.pick(16)) {
        case 9: break;  // left out
        case 10: {
          lines.push_back(keyLine(key, ownValue));
          const std::string again = name(choices, key);
          lines.push_back(keyLine(again, value(choices)));
          break;
        }
        case 11: lines.push_back(keyLine(name(choices, key), ownValue)); break;
        case 12: lines.push_back(";" + keyLine(key, ownValue)); break;
        case 13: lines.push_back(blanks(choices)); lines.push_back(keyLine(key, ownValue)); break;
        case 14: lines.push_back(key); break;  // a bare name
        case 15: {
          const std::string other = choices.bytes(6);
          lines.push_back(keyLine(other, value(choices)));
          lines.push_back(keyLine(key, ownValue));
          break;
        }
        default: lines.push_back(keyLine(key, ownValue)); break;
        }
      }
    }
    if (times == 6) {
      nextValue += section.keys.size();
    }
  }
  if (choices.chance(8)) {
    lines.push_back("[" + choices.bytes(6) + "]");
    std::string line = choices.bytes(6);
    line += "=" + choices.bytes(6);
    lines.push_back(line);
  }
  std::string text = choices.chance(32) ? "\xEF\xBB\xBF" : "";
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i] + (i + 1 == lines.size() ? lastEnd : lineEnd(choices, false));
  }
  return text;
}

} // namespace qzfuzz
