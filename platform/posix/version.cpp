/*
 * Implements the Win32 version-information calls on POSIX from a version block stored in an ELF64
 * section of the named file. GetFileVersionInfoSizeW and GetFileVersionInfoW each read the section
 * afresh. The latter copies the raw block into the caller's buffer and writes kWideAreaMark after
 * it at a 4-byte boundary. convertTree then places a wchar_t copy of every string value in the
 * area behind the mark. VerQueryValueW accepts only such a buffer: it finds the mark, walks the
 * node tree one path part at a time with case-insensitive keys, and returns strings from the wide
 * area and other values from the raw block.
 */
#include "qz/win32.h"
#include "qz/posix/pathconv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <elf.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileDescriptor.h"
#include "WideText.h"

namespace {

// Only a section with this name and type SHT_PROGBITS is used; the first one found is taken.
constexpr const char* kSectionName = ".qzversion";
// Ends the raw block in a GetFileVersionInfoW buffer; the wide copies of the
// block's strings follow it (POSIX wide characters are 32 bits, the block's 16).
constexpr uint32_t kWideAreaMark = 0x57565A51;  // "QZVW"
// The only non-zero value size the root node may carry.
constexpr size_t kFixedInfoSize = sizeof(VS_FIXEDFILEINFO);
// Nesting deeper than this makes convertTree fail, which bounds its recursion.
constexpr int kMaxDepth = 8;

// Rounds up to a multiple of 4, as the block's layout needs: 5 gives 8, and 8 stays 8.
size_t align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Repeats pread until every byte is read, retrying after EINTR; end of file or any other error
// gives false.
bool readAt(int fd, uint64_t offset, void* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(out) + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The bytes of the program file's version section; nullopt (last error set) when
// the file cannot be read or has no such section.
std::optional<std::vector<uint8_t>> readVersionSection(LPCWSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const std::string path = qz::posixPath(fileName);
  const qz::posix::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) {
    qz::failFromErrno(errno, path);
    return std::nullopt;
  }

  Elf64_Ehdr header{};
  // Accepts only 64-bit ELF with standard section header entries and a valid name-table index;
  // anything else is ERROR_BAD_FORMAT.
  if (!readAt(fd.get(), 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum) {
    SetLastError(ERROR_BAD_FORMAT);
    return std::nullopt;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!readAt(fd.get(), header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) {
    SetLastError(ERROR_BAD_FORMAT);
    return std::nullopt;
  }
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  // One byte more than the table, left NUL, so strcmp on the last name stops inside the buffer.
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (names.sh_size > (1u << 24) || !readAt(fd.get(), names.sh_offset, nameTable.data(), names.sh_size)) {
    SetLastError(ERROR_BAD_FORMAT);
    return std::nullopt;
  }
  for (const Elf64_Shdr& section : sections) {
    // sh_name must fall inside the name table, and the size cap rejects sections far larger than
    // any block whose length fits in 16 bits.
    if (section.sh_name < names.sh_size && std::strcmp(&nameTable[section.sh_name], kSectionName) == 0 &&
        section.sh_type == SHT_PROGBITS && section.sh_size <= 0xFFFF * 4) {
      std::vector<uint8_t> bytes(section.sh_size);
      if (!readAt(fd.get(), section.sh_offset, bytes.data(), bytes.size())) {
        SetLastError(ERROR_BAD_FORMAT);
        return std::nullopt;
      }
      return bytes;
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return std::nullopt;
}

// The length of the block at the start of the section, or 0 when there is none.
size_t blockLength(const std::vector<uint8_t>& section) {
  if (section.size() < 6) {
    return 0;
  }
  // The root node's first 16 bits are its length. It must cover the 6-byte header and fit in the
  // section; bytes after it are ignored.
  const size_t length = read16(section.data());
  return length >= 6 && length <= section.size() ? length : 0;
}

// Room for the block padded to 4, the mark, and one wchar_t per UTF-16 unit plus one; length 100
// with 4-byte wchar_t gives 100 + 4 + 51 * 4 = 308.
size_t bufferSize(size_t length) { return align4(length) + sizeof(uint32_t) + (length / 2 + 1) * sizeof(wchar_t); }

// One node of the tree; every offset counts bytes from the start of the block.
struct Node {
  size_t start = 0;
  size_t length = 0;
  uint16_t valueLength = 0;
  uint16_t type = 0;
  size_t keyStart = 0;  // UTF-16 key, NUL-terminated
  size_t value = 0;
  size_t valueBytes = 0;
  size_t children = 0;
};

// Reads the node header at start inside [start, limit); nullopt when malformed.
std::optional<Node> nodeAt(const uint8_t* block, size_t start, size_t limit) {
  if (start + 6 > limit) {
    return std::nullopt;
  }
  Node node;
  node.start = start;
  node.length = read16(block + start);
  node.valueLength = read16(block + start + 2);
  node.type = read16(block + start + 4);
  // The header holds length, value length and type. Only types 0 and 1 pass, and the node must lie
  // wholly inside its parent.
  if (node.length < 6 || start + node.length > limit || node.type > 1) {
    return std::nullopt;
  }
  const size_t end = start + node.length;
  node.keyStart = start + 6;
  size_t p = node.keyStart;
  while (p + 2 <= end && read16(block + p) != 0) {
    p += 2;
  }
  if (p + 2 > end) {
    return std::nullopt;
  }
  node.value = align4(p + 2);
  // For type 1 (text), valueLength counts 16-bit units, so 3 units are 6 bytes; otherwise it
  // counts bytes.
  node.valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
  if (node.value + node.valueBytes > end) {
    // This case is a node that ends right after its key. With length 10, the key's NUL sits at 8
    // and the value aligns to 12; with no value it is clamped to 10, so the node still passes.
    if (node.valueBytes == 0 && node.value >= end) {
      node.value = end;
    } else {
      return std::nullopt;
    }
  }
  // Children start at the next 4-byte boundary after the value; a start at or past the end means
  // there are none.
  node.children = align4(node.value + node.valueBytes);
  return node;
}

// Compares case-insensitively through towlower; the stored key must also end where the given key
// ends, so a prefix does not match.
bool keyEquals(const uint8_t* block, const Node& node, const std::wstring& key) {
  size_t p = node.keyStart;
  for (wchar_t c : key) {
    const uint16_t unit = read16(block + p);
    if (unit == 0 || std::towlower(unit) != std::towlower(static_cast<wint_t>(c))) {
      return false;
    }
    p += 2;
  }
  return read16(block + p) == 0;
}

// Checks every node and writes the wide copy of each string value into wide,
// at the index of its first UTF-16 unit.
bool convertTree(const uint8_t* block, const Node& node, wchar_t* wide, int depth) {
  if (depth > kMaxDepth) {
    return false;
  }
  // Only text nodes with a value get a wide copy, which stops at the first NUL unit or after
  // valueBytes/2 units.
  if (node.type == 1 && node.valueBytes > 0) {
    std::u16string units;
    for (size_t i = 0; i < node.valueBytes / 2; ++i) {
      const uint16_t unit = read16(block + node.value + 2 * i);
      if (unit == 0) {
        break;
      }
      units += static_cast<char16_t>(unit);
    }
    const std::wstring text = qz::posix::fromUtf16(units);
    // A value at byte offset v lands at wide index v/2, where VerQueryValueW looks for it,
    // followed by a NUL.
    wchar_t* out = std::copy(text.begin(), text.end(), wide + node.value / 2);
    *out = L'\0';
  }
  const size_t end = node.start + node.length;
  // Siblings follow at 4-byte boundaries; a malformed child, or a failure deeper down, fails the
  // whole tree.
  for (size_t child = node.children; child < end;) {
    const std::optional<Node> next = nodeAt(block, child, end);
    if (!next || !convertTree(block, *next, wide, depth + 1)) {
      return false;
    }
    child = align4(child + next->length);
  }
  return true;
}

// Both slash kinds separate parts and empty parts are dropped, so /a//b gives a and b, and a lone
// backslash gives none, which leaves a query at the root.
std::vector<std::wstring> splitPath(const wchar_t* path) {
  std::vector<std::wstring> parts;
  std::wstring current;
  for (const wchar_t* p = path; *p != L'\0'; ++p) {
    if (*p == L'\\' || *p == L'/') {
      if (!current.empty()) {
        parts.push_back(current);
      }
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) {
    parts.push_back(current);
  }
  return parts;
}

} // namespace

// Returns 0 with the last error set when there is no section or no valid block; the handle is
// always set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle != nullptr) {
    *handle = 0;
  }
  const std::optional<std::vector<uint8_t>> section = readVersionSection(fileName);
  if (!section) {
    return 0;
  }
  const size_t length = blockLength(*section);
  if (length == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(bufferSize(length));
}

// The second argument is unused. size must be at least what GetFileVersionInfoSizeW reports for
// the same file.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::vector<uint8_t>> section = readVersionSection(fileName);
  if (!section) {
    return FALSE;
  }
  const size_t length = blockLength(*section);
  if (length == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  if (size < bufferSize(length)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<uint8_t*>(data);
  // Zeroes the whole area first, so padding and the wide slots of non-text nodes read as empty.
  std::memset(out, 0, bufferSize(length));
  std::memcpy(out, section->data(), length);
  std::memcpy(out + align4(length), &kWideAreaMark, sizeof kWideAreaMark);
  auto* wide = reinterpret_cast<wchar_t*>(out + align4(length) + sizeof kWideAreaMark);

  // The root must be keyed VS_VERSION_INFO, carry no value or exactly a VS_FIXEDFILEINFO, and
  // convert as a whole.
  const std::optional<Node> root = nodeAt(out, 0, length);
  if (!root || !keyEquals(out, *root, L"VS_VERSION_INFO") ||
      (root->valueBytes != 0 && root->valueBytes != kFixedInfoSize) || !convertTree(out, *root, wide, 0)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (root->valueBytes == kFixedInfoSize) {
    VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, out + root->value, sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BD) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const uint8_t*>(block);
  const size_t total = read16(bytes);
  uint32_t mark = 0;
  // The mark sits where GetFileVersionInfoW wrote it: at the block length rounded up to 4.
  std::memcpy(&mark, bytes + align4(total), sizeof mark);
  if (total < 6 || mark != kWideAreaMark) {
    SetLastError(ERROR_INVALID_PARAMETER);  // not a buffer filled by GetFileVersionInfoW
    return FALSE;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(bytes + align4(total) + sizeof mark);

  std::optional<Node> node = nodeAt(bytes, 0, total);
  // Each part selects the first child whose key matches. A part that matches nothing, or a
  // malformed child met before a match, ends the walk with no node.
  for (const std::wstring& part : splitPath(subBlock)) {
    if (!node) {
      break;
    }
    const size_t end = node->start + node->length;
    std::optional<Node> found;
    for (size_t child = node->children; child < end;) {
      const std::optional<Node> next = nodeAt(bytes, child, end);
      if (!next) {
        break;
      }
      if (keyEquals(bytes, *next, part)) {
        found = next;
        break;
      }
      child = align4(child + next->length);
    }
    node = found;
  }
  if (!node) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  // Text comes from the wide area at value/2, as convertTree placed it; other values point into
  // the raw block, with their size in bytes.
  if (node->type == 1) {
    *buffer = const_cast<wchar_t*>(wide + node->value / 2);
    if (length != nullptr) {
      *length = node->valueLength;  // characters, NUL included, as stored
    }
  } else {
    *buffer = const_cast<uint8_t*>(bytes + node->value);
    if (length != nullptr) {
      *length = static_cast<UINT>(node->valueBytes);
    }
  }
  return TRUE;
}
