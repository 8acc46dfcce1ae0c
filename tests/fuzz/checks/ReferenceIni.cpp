/*
 * Implements the plain INI reading. Bytes are cut into raw lines, each line is decoded as strict
 * UTF-8 and sorted into a kind by readLine, and lookupEntries keeps only what a lookup would find.
 * iniTrimmed strips the five blank characters, and sameIniName compares trimmed names without
 * regard to case; every count and lookup matches names through it. referenceUtf16AsUtf8 re-encodes
 * a UTF-16 file as UTF-8 so that the same line reader can take it. No state is kept between calls.
 */
#include "ReferenceIni.h"

#include <cstdint>
#include <cwctype>

namespace qzfuzz {

namespace {

bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

} // namespace

// An all-blank text comes back empty, since begin runs up to end.
std::wstring iniTrimmed(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && blank(text[begin])) {
    ++begin;
  }
  while (end > begin && blank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

namespace {

// Strict UTF-8 (no overlong forms, no surrogates); nothing otherwise.
std::optional<std::wstring> strictUtf8(std::string_view bytes) {
  // Each lead byte fixes the sequence length and the smallest value that length may encode; for
  // example, C0 80 decodes to 0, which is below 0x80, so it is refused.
  std::wstring text;
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    size_t length = 1;
    uint32_t c = lead;
    uint32_t minimum = 0;
    if (lead >= 0x80) {
      if (lead >= 0xC0 && lead < 0xE0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
      } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
      } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
      } else {
        return std::nullopt;
      }
      // A sequence cut off by the end of the line is refused.
      if (at + length > bytes.size()) {
        return std::nullopt;
      }
      for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
          return std::nullopt;
        }
        c = c << 6 | (next & 0x3F);
      }
      if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
      }
    }
    // A NUL byte is refused here; an overlong NUL has already been refused above.
    if (c == 0) {
      return std::nullopt;
    }
    text += static_cast<wchar_t>(c);
    at += length;
  }
  return text;
}

// The line is trimmed first, so blanks before ';' or '[' do not change its kind.
ReferenceIniLine readLine(const std::wstring& raw) {
  const std::wstring line = iniTrimmed(raw);
  ReferenceIniLine read;
  if (line.empty()) {
    return read;
  }
  if (line[0] == L';') {
    read.kind = ReferenceIniLine::Kind::Comment;
    return read;
  }
  if (line[0] == L'[') {
    // The last ']' closes the name, so "[a]b]" names "a]b", and "[abc" with no ']' is a comment.
    const size_t close = line.rfind(L']');
    if (close == std::wstring::npos || close == 0) {
      read.kind = ReferenceIniLine::Kind::Comment;  // no header without its ']'
      return read;
    }
    read.kind = ReferenceIniLine::Kind::Section;
    read.name = iniTrimmed(line.substr(1, close - 1));
    return read;
  }
  // The first '=' splits the line: "a=b=c" is key "a" with value "b=c".
  const size_t equals = line.find(L'=');
  if (equals == std::wstring::npos) {
    read.kind = ReferenceIniLine::Kind::Bare;
    read.name = line;
    return read;
  }
  read.kind = ReferenceIniLine::Kind::Key;
  read.name = iniTrimmed(line.substr(0, equals));
  read.value = iniTrimmed(line.substr(equals + 1));
  const std::wstring& v = read.value;
  // Only one pair of matching quotes is removed: "\"x\"" reads as x, while "\"x'" stays as
  // written.
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) {
    read.value = v.substr(1, v.size() - 2);
  }
  return read;
}

} // namespace

// A final '\n' adds no empty line, because the loop stops once the bytes run out: "a\r\nb\n" gives
// "a" and "b", with crlf set.
RawLines rawLines(std::string_view bytes) {
  RawLines raw;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      raw.crlf = true;
    }
    raw.lines.push_back(line);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return raw;
}

std::optional<std::vector<ReferenceIniLine>> referenceIniLines(std::string_view bytes) {
  // Files that start with a UTF-8 or UTF-16 byte-order mark are refused.
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return std::nullopt;
  }
  std::vector<ReferenceIniLine> lines;
  // A single line that is not strict UTF-8 refuses the whole file.
  for (const std::string_view raw : rawLines(bytes).lines) {
    const std::optional<std::wstring> text = strictUtf8(raw);
    if (!text) {
      return std::nullopt;
    }
    lines.push_back(readLine(*text));
  }
  return lines;
}

std::optional<std::string> referenceUtf16AsUtf8(std::string_view bytes) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if ((!little && !bytes.starts_with("\xFE\xFF")) || bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  // In little-endian order the second byte is the high one.
  const auto unit = [&](size_t at) -> uint32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return little ? (second << 8 | first) : (first << 8 | second);
  };
  std::string text;
  for (size_t at = 2; at < bytes.size(); at += 2) {
    uint32_t c = unit(at);
    // A low surrogate with no high one before it is refused.
    if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      // at + 3 < size checks that a whole next unit exists; when it does not, low is 0 and the
      // file is refused.
      const uint32_t low = at + 3 < bytes.size() ? unit(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        return std::nullopt;
      }
      // For example, D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    if (c == 0) {
      return std::nullopt;
    }
    // Standard UTF-8 by range: for example, 0xE9 becomes C3 A9.
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | c >> 18);
      text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// Case is folded with towlower one character at a time, as the current C locale defines it.
bool sameIniName(const std::wstring& a, const std::wstring& b) {
  const std::wstring x = iniTrimmed(a);
  const std::wstring y = iniTrimmed(b);
  if (x.size() != y.size()) {
    return false;
  }
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(x[i])) != std::towlower(static_cast<wint_t>(y[i]))) {
      return false;
    }
  }
  return true;
}

// Only the first header of each section name counts, names before any header are skipped, and
// within that section the first line of each name wins. For example, "[a]\nk=1\n[A]\nk=2" gives
// the single entry a/k=1.
std::vector<ReferenceEntry> lookupEntries(const std::vector<ReferenceIniLine>& lines) {
  std::vector<ReferenceEntry> entries;
  std::vector<std::wstring> sectionsSeen;
  bool inFirstOfItsName = false;
  std::wstring section;
  const auto seen = [](const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const std::wstring& n : names) {
      if (sameIniName(n, name)) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::wstring> keysSeen;
  for (const ReferenceIniLine& line : lines) {
    using Kind = ReferenceIniLine::Kind;
    if (line.kind == Kind::Section) {
      // The name is tested before it is recorded, so a later header with the same name turns
      // collection off.
      inFirstOfItsName = !seen(sectionsSeen, line.name);
      sectionsSeen.push_back(line.name);
      section = line.name;
      keysSeen.clear();
    } else if ((line.kind == Kind::Key || line.kind == Kind::Bare) && inFirstOfItsName && !seen(keysSeen, line.name)) {
      keysSeen.push_back(line.name);
      entries.push_back({section, line.name,
                         line.kind == Kind::Key ? std::optional<std::wstring>(line.value) : std::nullopt});
    }
  }
  return entries;
}

size_t sectionCount(const std::vector<ReferenceIniLine>& lines, const std::wstring& section) {
  size_t count = 0;
  for (const ReferenceIniLine& line : lines) {
    count += line.kind == ReferenceIniLine::Kind::Section && sameIniName(line.name, section) ? 1 : 0;
  }
  return count;
}

// Unlike lookupEntries, this counts repeated key lines and ignores bare names.
size_t keyCount(const std::vector<ReferenceIniLine>& lines, const std::wstring& section, const std::wstring& key) {
  size_t count = 0;
  bool seen = false;
  bool inFirst = false;  // lines before any header belong to no section
  for (const ReferenceIniLine& line : lines) {
    if (line.kind == ReferenceIniLine::Kind::Section) {
      const bool named = sameIniName(line.name, section);
      // Only the first header with the matching name turns counting on; a later one turns it off
      // again.
      inFirst = named && !seen;
      seen = seen || named;
    } else if (inFirst && line.kind == ReferenceIniLine::Kind::Key && sameIniName(line.name, key)) {
      ++count;
    }
  }
  return count;
}

std::optional<std::vector<ReferenceEntry>> referenceEntries(std::string_view bytes) {
  const std::optional<std::vector<ReferenceIniLine>> lines = referenceIniLines(bytes);
  if (!lines) {
    return std::nullopt;
  }
  return lookupEntries(*lines);
}

// The first match wins; a bare name and a missing key both read as empty.
std::wstring referenceValueIn(const std::vector<ReferenceEntry>& entries, const std::wstring& section,
                              const std::wstring& key) {
  for (const ReferenceEntry& entry : entries) {
    if (sameIniName(entry.section, section) && sameIniName(entry.key, key)) {
      return entry.value.value_or(L"");
    }
  }
  return std::wstring();
}

std::optional<std::wstring> referenceValue(std::string_view bytes, const std::wstring& section, const std::wstring& key) {
  const std::optional<std::vector<ReferenceEntry>> entries = referenceEntries(bytes);
  if (!entries) {
    return std::nullopt;
  }
  return referenceValueIn(*entries, section, key);
}

} // namespace qzfuzz
