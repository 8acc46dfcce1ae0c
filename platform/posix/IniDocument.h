// The text of one INI file as the profile functions see it: lines that are
// section headers, key lines and everything else. Lines a change does not
// touch are written back byte for byte, in the file's own encoding.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qz {

class IniDocument {
public:
  enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

  // Parses the bytes of a file (UTF-8, or UTF-16LE / UTF-8 with a byte-order mark).
  static IniDocument parse(const std::string& bytes);
  // The file's bytes; new and changed lines in the file's encoding and line ends.
  std::string serialize() const;

  // All section names in file order (duplicates included).
  std::vector<std::wstring> sectionNames() const;
  // The key names of the first section called section; nullopt when there is none.
  std::optional<std::vector<std::wstring>> keyNames(const std::wstring& section) const;
  // The value of the first key called key in the first section called section.
  std::optional<std::wstring> value(const std::wstring& section, const std::wstring& key) const;

  // Replaces the value in place, or appends the key to its section, or appends the section.
  void setValue(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  // Removes the key's line; false when there was none.
  bool removeKey(const std::wstring& section, const std::wstring& key);
  // Removes the section with all its lines; false when there was none.
  bool removeSection(const std::wstring& section);

private:
  enum class Kind { Other, Section, Key };
  struct Line {
    Kind kind = Kind::Other;
    std::wstring name;   // section or key name, trimmed
    std::wstring value;  // key value, trimmed
    std::string raw;     // the line's original bytes without its line end; empty when new
    std::wstring text;   // the line's text when new or changed
    bool changed = false;
  };

  static Line classify(std::wstring text);
  std::string encode(const std::wstring& text) const;
  // Index of the header of the first section called section, or npos.
  size_t findSection(const std::wstring& section) const;
  // One past the last line of the section whose header is at index header.
  size_t sectionEnd(size_t header) const;
  size_t findKey(size_t header, const std::wstring& key) const;

  std::vector<Line> m_lines;
  Encoding m_encoding = Encoding::Utf8;
  bool m_crlf = false;
};

} // namespace qz
