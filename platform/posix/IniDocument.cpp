/*
 * Holds an INI file as a list of classified lines and edits it so that untouched lines keep their
 * exact bytes. parse records and skips any byte-order mark, splits on LF, drops a trailing CR and
 * classifies each line. Queries and edits then use the first section, and the first key inside it,
 * whose name matches regardless of case. Edits insert or replace lines marked changed, and
 * serialize encodes those while the rest go out as their saved raw bytes.
 */
#include "IniDocument.h"
#include "qz/posix/utf8.h"

#include <cwctype>

namespace qz {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

// Example: two spaces, then "a b", then a tab gives "a b"; a line of blanks only gives an empty
// string.
std::wstring trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && isBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Compares character by character after towlower, so "Port" matches "PORT"; names of different
// lengths never match.
bool sameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Two bytes per unit, low byte first; a high surrogate followed by a low one is joined, e.g. D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Unpaired surrogates pass through as they
// are, and a final odd byte is dropped.
std::wstring decodeUtf16Le(const std::string& bytes) {
  std::wstring out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    out += static_cast<wchar_t>(unit);
  }
  return out;
}

// The reverse of decodeUtf16Le: 0x1F600 becomes D83D DE00, and anything above 0x10FFFF is written
// as U+FFFD.
std::string encodeUtf16Le(const std::wstring& text) {
  std::string out;
  auto put = [&out](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
  };
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c <= 0xFFFF ? c : 0xFFFD);
    }
  }
  return out;
}

} // namespace

// A key line splits at its first '=', so "  Color = red " gives name "Color" and value "red"; a
// line without '=' is a key with an empty value. The untrimmed text is kept for serialize.
IniDocument::Line IniDocument::classify(std::wstring text) {
  Line line;
  const std::wstring trimmed = trim(text);
  if (trimmed.empty() || trimmed[0] == L';') {
    line.kind = Kind::Other;
  } else if (trimmed[0] == L'[') {
    const size_t close = trimmed.rfind(L']');
    if (close == std::wstring::npos) {
      line.kind = Kind::Other;  // not a header: kept as it is, never matched
    } else {
      line.kind = Kind::Section;
      line.name = trim(trimmed.substr(1, close - 1));
    }
  } else {
    line.kind = Kind::Key;
    const size_t eq = trimmed.find(L'=');
    if (eq == std::wstring::npos) {
      line.name = trimmed;
    } else {
      line.name = trim(trimmed.substr(0, eq));
      line.value = trim(trimmed.substr(eq + 1));
    }
  }
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::parse(const std::string& bytes) {
  IniDocument doc;
  size_t pos = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.m_encoding = Encoding::Utf16LeBom;
    pos = 2;
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    doc.m_encoding = Encoding::Utf8Bom;
    pos = 3;
  }
  const size_t unit = doc.m_encoding == Encoding::Utf16LeBom ? 2 : 1;
  while (pos < bytes.size()) {
    size_t end = pos;
    // In UTF-16 the line end is the byte pair 0A 00 at a unit boundary, so the scan moves two
    // bytes at a time.
    while (end + unit <= bytes.size() && !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0'))) {
      end += unit;
    }
    if (end + unit > bytes.size()) {
      end = bytes.size();  // last line without a line end (or a stray odd byte)
    }
    std::string raw = bytes.substr(pos, end - pos);
    std::wstring text = unit == 2 ? decodeUtf16Le(raw) : fromUtf8(raw);
    // One CR on any line makes every line end CRLF on output; raw loses the CR's whole unit, two
    // bytes in UTF-16.
    if (!text.empty() && text.back() == L'\r') {
      doc.m_crlf = true;
      text.pop_back();
      raw.resize(raw.size() - unit);
    }
    Line line = classify(std::move(text));
    line.raw = std::move(raw);
    doc.m_lines.push_back(std::move(line));
    // "a\nb" gives lines a and b; "a\n" gives only a, since pos then equals the size and the loop
    // ends.
    pos = end + unit;
  }
  return doc;
}

std::string IniDocument::encode(const std::wstring& text) const {
  return m_encoding == Encoding::Utf16LeBom ? encodeUtf16Le(text) : toUtf8(text);
}

// Every line, the last included, is followed by the line end, so a file whose last line had none
// gains one.
std::string IniDocument::serialize() const {
  std::string out;
  if (m_encoding == Encoding::Utf16LeBom) {
    out = "\xFF\xFE";
  } else if (m_encoding == Encoding::Utf8Bom) {
    out = "\xEF\xBB\xBF";
  }
  const std::string eol = encode(m_crlf ? L"\r\n" : L"\n");
  for (const Line& line : m_lines) {
    out += line.changed ? encode(line.text) : line.raw;
    out += eol;
  }
  return out;
}

std::vector<std::wstring> IniDocument::sectionNames() const {
  std::vector<std::wstring> names;
  for (const Line& line : m_lines) {
    if (line.kind == Kind::Section) {
      names.push_back(line.name);
    }
  }
  return names;
}

size_t IniDocument::findSection(const std::wstring& section) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section)) {
      return i;
    }
  }
  return npos;
}

size_t IniDocument::sectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < m_lines.size() && m_lines[i].kind != Kind::Section) {
    ++i;
  }
  return i;
}

// Searches only the lines of this one section, so a key under a later section of the same name is
// not found.
size_t IniDocument::findKey(size_t header, const std::wstring& key) const {
  const size_t end = sectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, key)) {
      return i;
    }
  }
  return npos;
}

std::optional<std::vector<std::wstring>> IniDocument::keyNames(const std::wstring& section) const {
  const size_t header = findSection(section);
  if (header == npos) {
    return std::nullopt;
  }
  std::vector<std::wstring> names;
  const size_t end = sectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::Key) {
      names.push_back(m_lines[i].name);
    }
  }
  return names;
}

std::optional<std::wstring> IniDocument::value(const std::wstring& section, const std::wstring& key) const {
  const size_t header = findSection(section);
  if (header == npos) {
    return std::nullopt;
  }
  const size_t at = findKey(header, key);
  if (at == npos) {
    return std::nullopt;
  }
  // The stored value is already trimmed, so the quotes are checked on its outermost characters;
  // mismatched quote characters are kept.
  std::wstring v = m_lines[at].value;
  // A value in matching single or double quotes is read without them.
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

void IniDocument::setValue(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  const size_t header = findSection(section);
  if (header == npos) {
    Line head = classify(L"[" + section + L"]");
    head.changed = true;
    m_lines.push_back(std::move(head));
    Line entry = classify(key + L"=" + value);
    entry.changed = true;
    m_lines.push_back(std::move(entry));
    return;
  }
  const size_t at = findKey(header, key);
  if (at != npos) {
    // The key keeps its spelling in the file; only the value changes.
    Line entry = classify(m_lines[at].name + L"=" + value);
    // changed makes serialize write the new text instead of the old raw bytes.
    entry.changed = true;
    m_lines[at] = std::move(entry);
    return;
  }
  // Append after the section's last non-blank line, so blank lines that set
  // it apart from the next section stay where they are.
  size_t insertAt = header + 1;
  const size_t end = sectionEnd(header);
  // Example: header at 0, "a=1" at 1, a blank at 2 and the next header at 3 give insertAt 2, so
  // the blank moves to 3. In an empty section the key goes right after the header.
  for (size_t i = header + 1; i < end; ++i) {
    if (!trim(m_lines[i].text).empty()) {
      insertAt = i + 1;
    }
  }
  Line entry = classify(key + L"=" + value);
  entry.changed = true;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
}

bool IniDocument::removeKey(const std::wstring& section, const std::wstring& key) {
  const size_t header = findSection(section);
  if (header == npos) {
    return false;
  }
  const size_t at = findKey(header, key);
  if (at == npos) {
    return false;
  }
  // Only the first matching key goes; a duplicate later in the section stays and becomes the one
  // value reads.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

bool IniDocument::removeSection(const std::wstring& section) {
  const size_t header = findSection(section);
  if (header == npos) {
    return false;
  }
  const size_t end = sectionEnd(header);
  // The header and everything up to the next header go, comments and blank lines included; a later
  // section of the same name stays.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header), m_lines.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

} // namespace qz
