/*
 * Parses an INI file's bytes into Line records that hold offsets into one of two buffers: m_bytes
 * for parsed text, and the append-only m_added for new lines. Each line is classified as blank,
 * other, section header, key or bare name. Lookups use m_headers, the indexes of header lines,
 * which indexSections rebuilds after every insert or erase so that sectionLines can bound a
 * section by the next header. Edits never alter m_bytes: they encode new text into m_added and
 * replace, insert or erase Line entries. serialize joins all lines with one line end, and adopt
 * then points every line into the written bytes.
 */
#include "IniDocument.h"
#include "WideText.h"
#include "qz/profilenames.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace qz::posix {

namespace {

// The not-found result of findLineEnd, findSection and findKey: the largest size_t value.
constexpr size_t npos = static_cast<size_t>(-1);

// A code unit of the file (a byte, or a UTF-16 unit) that is a blank around a name.
bool isBlank(uint32_t c) { return c < 0x80 && qz::isProfileNameBlank(static_cast<wchar_t>(c)); }

// Copies the result, because profileName returns a view into text.
std::wstring trim(const std::wstring& text) { return std::wstring(qz::profileName(text)); }

bool isAscii(std::string_view bytes) {
  // Lets nameIs compare a UTF-8 name byte by byte without decoding it.
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-16 code unit at byte offset i, in the file's byte order.
uint32_t unitAt(std::string_view bytes, size_t i, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  // For example, the bytes 3D 00 give 0x003D ('=') in little-endian order; the caller must keep i
  // + 1 inside bytes.
  return bigEndian ? (first << 8 | second) : (second << 8 | first);
}

std::wstring decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // A trailing odd byte is never read, because the loop needs both bytes of a unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(unitAt(bytes, i, bigEndian));
  }
  return fromUtf16(units);
}

std::string encodeUtf16(const std::wstring& text, bool bigEndian) {
  std::string out;
  for (const char16_t unit : toUtf16(text)) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    // Each unit becomes two bytes, with the high byte first only when big-endian, so '=' is 3D 00
    // in little-endian.
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// Where the next line end starts (npos when none), for units of 1 or 2 bytes.
size_t findLineEnd(const std::string& bytes, size_t pos, size_t unit, bool bigEndian) {
  if (unit == 1) {
    // A UTF-8 file can be searched for the byte 0x0A directly, since no byte of a multibyte UTF-8
    // sequence has that value.
    const void* hit = std::memchr(bytes.data() + pos, '\n', bytes.size() - pos);
    return hit == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
  }
  // UTF-16 is read unit by unit from pos, which parse keeps on a unit boundary, so a 0x0A byte
  // that is half of another unit is not taken for a line end.
  for (size_t at = pos; at + 1 < bytes.size(); at += 2) {
    if (unitAt(bytes, at, bigEndian) == L'\n') {
      return at;
    }
  }
  return npos;
}

} // namespace

std::string_view IniDocument::lineBytes(const Line& line) const {
  // added selects the buffer that begin counts in.
  return std::string_view(line.added ? m_added : m_bytes).substr(line.begin, line.length);
}

IniDocument::Line IniDocument::classify(size_t begin, size_t length, bool added) const {
  Line line;
  line.begin = begin;
  line.length = static_cast<uint32_t>(length);
  line.added = added;
  const std::string_view bytes = lineBytes(line);
  const size_t unit = unitSize();
  // i counts code units, and every offset stored in the line is converted to bytes by multiplying
  // by unit. In UTF-16 the line a=b gives nameBegin 0, nameLength 2, valueBegin 4 and valueLength
  // 2.
  auto at = [&](size_t i) -> uint32_t {
    return unit == 1 ? static_cast<unsigned char>(bytes[i]) : unitAt(bytes, 2 * i, bigEndian());
  };
  auto trimmed = [&](size_t& first, size_t& last) {
    while (first < last && isBlank(at(first))) {
      ++first;
    }
    while (last > first && isBlank(at(last - 1))) {
      --last;
    }
  };
  auto setName = [&](size_t first, size_t last) {
    line.nameBegin = static_cast<uint32_t>(first * unit);
    line.nameLength = static_cast<uint32_t>((last - first) * unit);
  };
  size_t first = 0;
  size_t last = bytes.size() / unit;
  trimmed(first, last);
  // The line is empty or holds only blanks.
  if (first == last) {
    line.kind = Kind::Blank;
    return line;
  }
  const uint32_t lead = at(first);
  // A line starting with ';' is never a key or a header, so findKey passes over it.
  if (lead == L';') {
    line.kind = Kind::Other;
    return line;
  }
  if (lead == L'[') {
    // The header ends at the last ']' of the line; without one it is no header.
    size_t close = last - 1;
    // Searching back from the end means text after the last ']' is ignored and any earlier ']'
    // belongs to the name: "[a]b] x" gives the name a]b. A line of "[" alone, or "[abc", leaves
    // close at first and so is no header.
    while (close > first && at(close) != L']') {
      --close;
    }
    if (close == first) {
      line.kind = Kind::Other;
      return line;
    }
    size_t nameFirst = first + 1;
    size_t nameLast = close;
    trimmed(nameFirst, nameLast);
    line.kind = Kind::Section;
    setName(nameFirst, nameLast);
    return line;
  }
  size_t equals = first;
  // The first '=' splits the line, so a value may hold '=': "k = a=b" gives the name k and the
  // value a=b.
  while (equals < last && at(equals) != L'=') {
    ++equals;
  }
  if (equals == last) {
    // findKey finds a bare name, but value reports no value for it.
    line.kind = Kind::Bare;
    setName(first, last);
    return line;
  }
  size_t nameLast = equals;
  trimmed(first, nameLast);
  setName(first, nameLast);
  // For "k=", valueFirst reaches last, which gives an empty value.
  size_t valueFirst = equals + 1;
  trimmed(valueFirst, last);
  line.kind = Kind::Key;
  line.valueBegin = static_cast<uint32_t>(valueFirst * unit);
  line.valueLength = static_cast<uint32_t>((last - valueFirst) * unit);
  return line;
}

IniDocument IniDocument::parse(std::string bytes) {
  IniDocument doc;
  doc.m_bytes = std::move(bytes);
  const std::string& data = doc.m_bytes;
  size_t pos = 0;
  // A byte-order mark sets the encoding and is skipped. Without one, the file is read as UTF-8
  // from its first byte.
  if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xFE) {
    doc.m_encoding = Encoding::Utf16LeBom;
    pos = 2;
  } else if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFE && static_cast<unsigned char>(data[1]) == 0xFF) {
    doc.m_encoding = Encoding::Utf16BeBom;
    pos = 2;
  } else if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    doc.m_encoding = Encoding::Utf8Bom;
    pos = 3;
  }
  const size_t unit = doc.unitSize();
  size_t dataEnd = data.size();
  // Lines are cut in whole units, so an odd byte after the mark is kept apart in m_strayByte and
  // left out of every line.
  if (unit == 2 && (dataEnd - pos) % 2 == 1) {
    doc.m_strayByte = data.back();
    --dataEnd;
  }
  // This is only a capacity hint; in UTF-16 it counts every 0x0A byte, including halves of other
  // units.
  doc.m_lines.reserve(static_cast<size_t>(std::count(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end(), '\n')) + 1);
  while (pos < dataEnd) {
    const size_t lineEnd = findLineEnd(data, pos, unit, doc.bigEndian());
    // The last line may have no line end.
    const size_t end = lineEnd == npos ? dataEnd : lineEnd;
    size_t length = end - pos;
    // One CR before a line end sets m_crlf for the whole document, and the CR is left out of the
    // line. serialize then ends every line with CRLF, so "a\r\nb\n" is written back as
    // "a\r\nb\r\n".
    const bool cr = length >= unit && (unit == 1 ? data[end - 1] == '\r' : unitAt(data, end - 2, doc.bigEndian()) == L'\r');
    if (cr) {
      doc.m_crlf = true;
      length -= unit;
    }
    doc.m_lines.push_back(doc.classify(pos, length, false));
    // Skips the line-end unit. After a last line without one, pos passes dataEnd and the loop
    // stops; a final '\n' yields no empty last line.
    pos = end + unit;
  }
  // Every lookup goes through m_headers, so it must be built before the document is used.
  doc.indexSections();
  return doc;
}

std::wstring IniDocument::decode(std::string_view bytes) const {
  return unitSize() == 2 ? decodeUtf16(bytes, bigEndian()) : fromUtf8(std::string(bytes));
}

std::string IniDocument::encode(const std::wstring& text) const {
  return unitSize() == 2 ? encodeUtf16(text, bigEndian()) : toUtf8(text);
}

std::wstring IniDocument::name(const Line& line) const {
  return decode(lineBytes(line).substr(line.nameBegin, line.nameLength));
}

bool IniDocument::nameIs(const Line& line, const std::wstring& name) const {
  const std::string_view bytes = lineBytes(line).substr(line.nameBegin, line.nameLength);
  // Callers pass a trimmed name, and classify stored the line's name trimmed. So for ASCII UTF-8
  // the lengths must match and each pair of characters is compared case-folded; anything else is
  // decoded and compared by sameProfileName.
  if (unitSize() == 1 && isAscii(bytes)) {
    if (bytes.size() != name.size()) {
      return false;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (std::towlower(static_cast<wint_t>(static_cast<unsigned char>(bytes[i]))) !=
          std::towlower(static_cast<wint_t>(name[i]))) {
        return false;
      }
    }
    return true;
  }
  return qz::sameProfileName(decode(bytes), name);
}

IniDocument::Line IniDocument::addLine(const std::wstring& text) { return addEncodedLine(encode(text)); }

IniDocument::Line IniDocument::addEncodedLine(const std::string& bytes) {
  // m_added only grows, so the offsets of earlier added lines stay valid, and the new line is
  // classified by the same rules as a parsed one.
  const size_t begin = m_added.size();
  m_added += bytes;
  return classify(begin, bytes.size(), true);
}

std::string IniDocument::serialize() const {
  std::string out;
  if (m_encoding == Encoding::Utf16LeBom) {
    out = "\xFF\xFE";
  } else if (m_encoding == Encoding::Utf16BeBom) {
    out = "\xFE\xFF";
  } else if (m_encoding == Encoding::Utf8Bom) {
    out = "\xEF\xBB\xBF";
  }
  // Every line, the last included, is followed by the document's line end, which is encoded so
  // that it takes 2 or 4 bytes in UTF-16.
  const std::string eol = encode(m_crlf ? L"\r\n" : L"\n");
  out.reserve(m_bytes.size() + m_added.size() + m_lines.size() * eol.size() + out.size());
  for (const Line& line : m_lines) {
    out += lineBytes(line);
    out += eol;
  }
  // Written after the last line end, where it sat at the end of the file.
  if (m_strayByte) {
    out += *m_strayByte;
  }
  return out;
}

void IniDocument::adopt(std::string serialized) {
  m_bytes = std::move(serialized);
  m_added.clear();
  // Rebuilds each begin from the layout serialize produces: first the mark's length (2 in UTF-16,
  // 3 for UTF-8 with a mark, else 0), then each line followed by eol. With a UTF-8 mark, LF ends
  // and lines of 3 and 5 bytes, the begins become 3 and 7. serialized must be serialize()'s
  // output, with no change to m_lines since.
  const size_t eol = (m_crlf ? 2 : 1) * unitSize();
  size_t pos = unitSize() == 2 ? 2 : m_encoding == Encoding::Utf8Bom ? 3 : 0;
  for (Line& line : m_lines) {
    line.begin = pos;
    line.added = false;
    pos += line.length + eol;
  }
}

void IniDocument::indexSections() {
  // Rebuilt whole, since an insert or erase shifts every later line index.
  m_headers.clear();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == Kind::Section) {
      m_headers.push_back(i);
    }
  }
}

std::vector<std::wstring> IniDocument::sectionNames() const {
  std::vector<std::wstring> names;
  names.reserve(m_headers.size());
  for (size_t header : m_headers) {
    names.push_back(name(m_lines[header]));
  }
  return names;
}

size_t IniDocument::findSection(const std::wstring& section) const {
  const std::wstring wanted = trim(section);
  // The first match wins, and the result is a position in m_headers, not a line index.
  for (size_t k = 0; k < m_headers.size(); ++k) {
    if (nameIs(m_lines[m_headers[k]], wanted)) {
      return k;
    }
  }
  return npos;
}

std::pair<size_t, size_t> IniDocument::sectionLines(size_t headerPosition) const {
  // A section ends at the next header or at the end of the document; lines above the first header
  // belong to no section.
  const size_t end = headerPosition + 1 < m_headers.size() ? m_headers[headerPosition + 1] : m_lines.size();
  return {m_headers[headerPosition] + 1, end};
}

size_t IniDocument::findKey(size_t headerPosition, const std::wstring& key) const {
  const std::wstring wanted = trim(key);
  const auto [begin, end] = sectionLines(headerPosition);
  for (size_t i = begin; i < end; ++i) {
    const Line& line = m_lines[i];
    // Bare lines match too, so removeKey can remove them while value and keyNames still skip them.
    if ((line.kind == Kind::Key || line.kind == Kind::Bare) && nameIs(line, wanted)) {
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
  const auto [begin, end] = sectionLines(header);
  for (size_t i = begin; i < end; ++i) {
    if (m_lines[i].kind == Kind::Key) {
      names.push_back(name(m_lines[i]));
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
  if (at == npos || m_lines[at].kind != Kind::Key) {
    return std::nullopt;
  }
  const Line& line = m_lines[at];
  std::wstring v = decode(lineBytes(line).substr(line.valueBegin, line.valueLength));
  // A value in matching single or double quotes is read without them.
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) {
    // A lone quote is kept, because stripping needs two characters: 'x' gives x, while a value
    // that opens with ' and closes with " stays as it is.
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

void IniDocument::setValue(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  const size_t header = findSection(section);
  if (header == npos) {
    // A missing section is appended at the end of the document, together with its key.
    m_lines.push_back(addLine(L"[" + trim(section) + L"]"));
    m_lines.push_back(addLine(trim(key) + L"=" + value));
    indexSections();
    return;
  }
  const size_t at = findKey(header, key);
  if (at != npos) {
    // The key keeps its spelling in the file, byte for byte (a name that is
    // not valid text would not survive decoding and encoding); only the
    // value changes.
    const Line& line = m_lines[at];
    // Only the name's bytes are kept; the blanks around the name and the '=' are written anew, so
    // "  Key = old" becomes "Key=new".
    const std::string keyName(lineBytes(line).substr(line.nameBegin, line.nameLength));
    m_lines[at] = addEncodedLine(keyName + encode(L"=" + value));
    return;
  }
  // Append after the section's last non-blank line, so blank lines that set
  // it apart from the next section stay where they are.
  const auto [begin, end] = sectionLines(header);
  // With the lines k=1, blank, blank, insertAt becomes one past k=1. A section with no non-blank
  // line gets the key right after its header.
  size_t insertAt = begin;
  for (size_t i = begin; i < end; ++i) {
    if (m_lines[i].kind != Kind::Blank) {
      insertAt = i + 1;
    }
  }
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), addLine(trim(key) + L"=" + value));
  indexSections();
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
  // Only the first match is removed; a later duplicate stays.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
  indexSections();
  return true;
}

bool IniDocument::removeSection(const std::wstring& section) {
  const size_t header = findSection(section);
  if (header == npos) {
    return false;
  }
  const auto [begin, end] = sectionLines(header);
  // begin - 1 is the header line, so the header is removed along with its lines.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(begin - 1), m_lines.begin() + static_cast<std::ptrdiff_t>(end));
  indexSections();
  return true;
}

} // namespace qz::posix
