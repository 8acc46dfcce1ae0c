// A plain reading of INI text as the profile functions read it, line by line,
// written apart from the readers it checks: a line whose first non-blank
// character is ';' is a comment; one that starts with '[' and has a ']' is a
// section header named by what lies between the '[' and its last ']'; one
// with '=' is a key, named by the text before the first '=' and valued by
// the text after it, without blanks around either and without one pair of
// quotes around the value; any other non-blank line is a bare name.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzfuzz {

struct ReferenceIniLine {
  enum class Kind { Blank, Comment, Section, Key, Bare };
  Kind kind = Kind::Blank;
  std::wstring name;
  std::wstring value;
};

// The lines of a UTF-8 file without a byte-order mark, each cut at '\n' and
// without a '\r' before it; nothing when the bytes are not strictly UTF-8 or
// hold a NUL (their text is then not one this reading can tell).
std::optional<std::vector<ReferenceIniLine>> referenceIniLines(std::string_view bytes);

// The text of a file with a UTF-16 byte-order mark (either order), as UTF-8
// without a mark, for referenceIniLines; nothing when the file has no such
// mark, an odd number of bytes, a zero unit or a surrogate out of its pair.
std::optional<std::string> referenceUtf16AsUtf8(std::string_view bytes);

// The file's raw lines (the bytes between line ends, without a '\r' before a
// '\n') and whether any line ended in "\r\n" or the last line in '\r'.
struct RawLines {
  std::vector<std::string_view> lines;
  bool crlf = false;
};
RawLines rawLines(std::string_view bytes);

// text without the blanks the profile functions set aside around a name or
// a value (space, tab, carriage return, vertical tab, form feed).
std::wstring iniTrimmed(const std::wstring& text);

// Names as the profile functions match them: without blanks around them and
// without regard to case.
bool sameIniName(const std::wstring& a, const std::wstring& b);

// A key or bare name with the section it stands in: the first section of
// each name, and in it the first line of each key name, is what a lookup
// finds; `value` is nothing for a bare name.
struct ReferenceEntry {
  std::wstring section;
  std::wstring key;
  std::optional<std::wstring> value;
};
std::vector<ReferenceEntry> lookupEntries(const std::vector<ReferenceIniLine>& lines);

// How many section headers of that name the lines give.
size_t sectionCount(const std::vector<ReferenceIniLine>& lines, const std::wstring& section);
// How many key lines (with '=') of that name the first section of that name
// holds, as the profile functions list its keys.
size_t keyCount(const std::vector<ReferenceIniLine>& lines, const std::wstring& section, const std::wstring& key);

// What a lookup of section and key reads in the file by the plain reading:
// the key's value, empty for a key that is missing or has no '='; nothing
// when the file's text cannot be read so (see referenceIniLines).
std::optional<std::wstring> referenceValue(std::string_view bytes, const std::wstring& section, const std::wstring& key);
// The same for many lookups in one file: its entries read once, nothing when
// its text cannot be read so; then what a lookup reads among them.
std::optional<std::vector<ReferenceEntry>> referenceEntries(std::string_view bytes);
std::wstring referenceValueIn(const std::vector<ReferenceEntry>& entries, const std::wstring& section,
                              const std::wstring& key);

} // namespace qzfuzz
