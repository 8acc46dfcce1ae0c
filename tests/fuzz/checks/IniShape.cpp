#include "IniShape.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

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

std::string lastLineEnd(FuzzChoices& choices) {
  static const char* const ends[] = {"\n", "", "\r\n", "\r"};
  return choices.oneOfLast(ends);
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

namespace {

// What a change to the plain file does, and to what: one key, one section
// or the whole file.
enum class Change : unsigned {
  KeyTwice,       // a second line of the key below its own: its value, then its name's shape
  KeyLeftOut,
  KeyCommented,
  KeyBare,        // the name alone, without '='
  KeyValue,       // the key's value taken here rather than in the values' turn
  KeyName,        // the name's shape
  KeyBlanks,      // blanks before and after '=' and after the value
  KeyLineBefore,  // a blank line, or another key's line, before the key's
  SectionTwice,   // a second copy below the first: one value for all its keys, then the name's shape
  SectionLeftOut,
  SectionHeader,  // the header's shape
  FirstLine,      // a comment or a line of any bytes before all others
  LastSection,    // a section of any name with one key, after all others
  LineEnds,       // every line's end but the last
  ByteOrderMark,
  Count
};

struct KeyLayout {
  enum class Form { Line, LeftOut, Commented, Bare };
  std::string plainName;
  std::string name;
  Form form = Form::Line;
  std::string blanks[3];              // before '=', after it, after the value
  std::optional<std::string> value;   // until the values' turn, only one a change gave
  std::optional<std::string> again;   // a second line below
  std::optional<std::string> before;  // a line above
};

struct SectionLayout {
  std::string plainName;
  unsigned copies = 1;
  std::optional<std::string> header;  // nothing: the keys have no header of their own
  std::string secondHeader;
  std::string secondValue;
};

struct FileLayout {
  std::vector<SectionLayout> sections;
  std::vector<KeyLayout> keys;  // every section's, in order
  std::optional<std::string> firstLine;
  std::vector<std::string> lastLines;
  unsigned ends = 0;  // 0: "\n", 1: "\r\n", 2: "\n\n", 3: "\n" and "\r\n" in turn
  bool byteOrderMark = false;
};

std::optional<std::string> header(FuzzChoices& choices, const std::string& section) {
  switch (choices.pick(6)) {
  case 1: {
    // One choice after another: the operands of + are evaluated in no set order.
    std::string line = blanks(choices);
    line += "[" + IniShape::name(choices, section) + "]";
    line += blanks(choices);
    return line;
  }
  case 2: return "[" + section + "] ;" + choices.bytes(4);
  case 3: return std::nullopt;
  case 4: return "[" + section;
  case 5: return "[" + section + "]]";
  default: return "[" + section + "]";
  }
}

void changeKey(const IniShape& shape, FuzzChoices& choices, Change change, KeyLayout& key) {
  switch (change) {
  case Change::KeyTwice: {
    // The value first: a second line that reads otherwise is two bytes away.
    const std::string value = shape.value(choices);
    key.again = IniShape::name(choices, key.plainName) + "=" + value;
    break;
  }
  case Change::KeyLeftOut: key.form = KeyLayout::Form::LeftOut; break;
  case Change::KeyCommented: key.form = KeyLayout::Form::Commented; break;
  case Change::KeyBare: key.form = KeyLayout::Form::Bare; break;
  case Change::KeyValue: key.value = shape.value(choices); break;
  case Change::KeyName: key.name = IniShape::name(choices, key.plainName); break;
  case Change::KeyBlanks:
    for (std::string& blank : key.blanks) {
      blank = blanks(choices);
    }
    break;
  default:
    if (choices.chance(2)) {
      const std::string other = choices.bytes(6);
      key.before = other + "=" + shape.value(choices);
    } else {
      key.before = blanks(choices);
    }
    break;
  }
}

void changeSection(const IniShape& shape, FuzzChoices& choices, Change change, SectionLayout& section) {
  switch (change) {
  case Change::SectionTwice:
    section.copies = 2;
    section.secondValue = shape.value(choices);
    section.secondHeader = "[" + IniShape::name(choices, section.plainName) + "]";
    break;
  case Change::SectionLeftOut: section.copies = 0; break;
  default: section.header = header(choices, section.plainName); break;
  }
}

void changeFile(FuzzChoices& choices, Change change, FileLayout& layout) {
  switch (change) {
  case Change::FirstLine: layout.firstLine = choices.chance(2) ? ";" + choices.bytes(8) : choices.bytes(8); break;
  case Change::LastSection: {
    layout.lastLines = {"[" + choices.bytes(6) + "]"};
    std::string line = choices.bytes(6);
    line += "=" + choices.bytes(6);
    layout.lastLines.push_back(line);
    break;
  }
  case Change::LineEnds: layout.ends = choices.pick(3) + 1; break;
  default: layout.byteOrderMark = true; break;
  }
}

void applyChange(const IniShape& shape, FuzzChoices& choices, FileLayout& layout) {
  const auto change = static_cast<Change>(choices.pick(static_cast<unsigned>(Change::Count)));
  if (change < Change::SectionTwice) {
    changeKey(shape, choices, change, layout.keys[choices.pick(static_cast<unsigned>(layout.keys.size()))]);
  } else if (change <= Change::SectionHeader) {
    changeSection(shape, choices, change, layout.sections[choices.pick(static_cast<unsigned>(layout.sections.size()))]);
  } else {
    changeFile(choices, change, layout);
  }
}

void addKeyLines(const KeyLayout& key, std::vector<std::string>& lines) {
  if (key.before) {
    lines.push_back(*key.before);
  }
  const std::string line = key.name + key.blanks[0] + "=" + key.blanks[1] + *key.value + key.blanks[2];
  switch (key.form) {
  case KeyLayout::Form::Line: lines.push_back(line); break;
  case KeyLayout::Form::Commented: lines.push_back(";" + line); break;
  case KeyLayout::Form::Bare: lines.push_back(key.name); break;
  case KeyLayout::Form::LeftOut: break;
  }
  if (key.again) {
    lines.push_back(*key.again);
  }
}

std::string text(const IniShape& shape, const FileLayout& layout, const std::string& lastEnd) {
  std::vector<std::string> lines;
  if (layout.firstLine) {
    lines.push_back(*layout.firstLine);
  }
  size_t firstKey = 0;
  for (size_t s = 0; s < shape.sections.size(); ++s) {
    const SectionLayout& section = layout.sections[s];
    const size_t keys = shape.sections[s].keys.size();
    if (section.copies > 0) {
      if (section.header) {
        lines.push_back(*section.header);
      }
      for (size_t k = firstKey; k < firstKey + keys; ++k) {
        addKeyLines(layout.keys[k], lines);
      }
    }
    if (section.copies > 1) {
      lines.push_back(section.secondHeader);
      for (size_t k = firstKey; k < firstKey + keys; ++k) {
        lines.push_back(layout.keys[k].plainName + "=" + section.secondValue);
      }
    }
    firstKey += keys;
  }
  lines.insert(lines.end(), layout.lastLines.begin(), layout.lastLines.end());
  static const char* const ends[] = {"\n", "\r\n", "\n\n"};
  std::string text = layout.byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    text += lines[i] + (last ? lastEnd : layout.ends == 3 ? ends[i % 2] : ends[layout.ends]);
  }
  return text;
}

} // namespace

std::string IniShape::file(FuzzChoices& choices) const {
  // The last line's end from the last byte: a file that ends without one is
  // one byte away, whatever comes before.
  const std::string lastEnd = lastLineEnd(choices);
  FileLayout layout;
  for (const Section& section : sections) {
    layout.sections.push_back({section.name, 1, "[" + section.name + "]", {}, {}});
    for (const std::string& key : section.keys) {
      layout.keys.push_back({key, key, KeyLayout::Form::Line, {}, {}, {}, {}});
    }
  }
  // Then the layout, before any value: a count of changes to the plain
  // file, each what, where and how. Every layout is a few bytes away,
  // however many values the file holds.
  for (unsigned changes = choices.pick(8); changes > 0; --changes) {
    applyChange(*this, choices, layout);
  }
  // Then every key's value in order; a value a change gave stays.
  for (KeyLayout& key : layout.keys) {
    std::string own = value(choices);
    if (!key.value) {
      key.value = std::move(own);
    }
  }
  return text(*this, layout, lastEnd);
}

} // namespace qzfuzz
