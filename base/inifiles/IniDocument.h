// The text of one INI file as the profile functions see it: lines that are
// section headers, key lines and everything else. The document keeps the
// file's bytes once and its lines as places in them, so that a large file
// costs little more than its own size; names and values are decoded when
// asked for. Lines a change does not touch are written back byte for byte, in
// the file's own encoding.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::posix {

class IniDocument {
public:
  enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

  // Parses the bytes of a file (UTF-8, or UTF-16 of either byte order / UTF-8
  // with a byte-order mark).
  static IniDocument parse(std::string bytes);
  // The file's bytes; new and changed lines in the file's encoding and line ends.
  std::string serialize() const;
  // The bytes the document was parsed from (after adopt: those it wrote).
  const std::string& bytes() const { return m_bytes; }
  // Takes serialize()'s result as the document's own bytes, so that it can be
  // compared with the file it was written to.
  void adopt(std::string serialized);

  // Names are compared without regard to case and to blanks around them.
  // All section names in file order (duplicates included).
  std::vector<std::wstring> sectionNames() const;
  // The key names of the first section called section; nullopt when there is
  // none. Lines without '=' are not keys to list.
  std::optional<std::vector<std::wstring>> keyNames(const std::wstring& section) const;
  // The value of the first key called key in the first section called section;
  // nullopt when there is none or its line has no '='.
  std::optional<std::wstring> value(const std::wstring& section, const std::wstring& key) const;

  // Replaces the value in place, or appends the key to its section, or appends
  // the section; new names are written trimmed.
  void setValue(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  // Removes the key's line; false when there was none.
  bool removeKey(const std::wstring& section, const std::wstring& key);
  // Removes the section with all its lines; false when there was none.
  bool removeSection(const std::wstring& section);

private:
  // Bare: a line with a name and no '=' (found by name, gives no value).
  enum class Kind : uint8_t { Blank, Other, Section, Key, Bare };
  struct Line {
    size_t begin = 0;       // in m_bytes, or in m_added when added
    uint32_t length = 0;    // bytes, without the line end
    uint32_t nameBegin = 0;  // bytes from begin
    uint32_t nameLength = 0;
    uint32_t valueBegin = 0;
    uint32_t valueLength = 0;
    Kind kind = Kind::Other;
    bool added = false;
  };

  size_t unitSize() const { return m_encoding == Encoding::Utf16LeBom || m_encoding == Encoding::Utf16BeBom ? 2 : 1; }
  bool bigEndian() const { return m_encoding == Encoding::Utf16BeBom; }
  std::string_view lineBytes(const Line& line) const;
  Line classify(size_t begin, size_t length, bool added) const;
  std::wstring decode(std::string_view bytes) const;
  std::string encode(const std::wstring& text) const;
  std::wstring name(const Line& line) const;
  bool nameIs(const Line& line, const std::wstring& name) const;
  // A new line of text, kept in m_added.
  Line addLine(const std::wstring& text);
  // A new line of bytes already in the file's encoding, kept in m_added.
  Line addEncodedLine(const std::string& bytes);
  void indexSections();
  // Position in m_headers of the first section called section, or npos.
  size_t findSection(const std::wstring& section) const;
  // The section's lines: one past its header, and one past its last line.
  std::pair<size_t, size_t> sectionLines(size_t headerPosition) const;
  size_t findKey(size_t headerPosition, const std::wstring& key) const;

  std::string m_bytes;
  std::string m_added;
  std::vector<Line> m_lines;
  std::vector<size_t> m_headers;  // indexes of the section header lines
  Encoding m_encoding = Encoding::Utf8;
  bool m_crlf = false;
  // A UTF-16 file of an odd length ends in half a character: kept apart from
  // the lines and written back last, so that writes neither lose nor move it.
  std::optional<char> m_strayByte;
};

} // namespace qz::posix
