// Builds, at compile time, the version block that qz_attach_version embeds in
// each program: nodes of (length, value length, type, UTF-16 key, value,
// children), each aligned to 4 bytes, as in a Windows version resource.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace qz::versionblock {

struct Text {
  const char16_t* name;
  const char16_t* value;
};

struct Table {
  const char16_t* name;  // language and code page in hexadecimal, "040904b0"
  const Text* texts;
  size_t count;
};

struct Contents {
  uint16_t fileVersion[4];
  uint16_t productVersion[4];
  const Table* tables;  // no StringFileInfo when tableCount is 0
  size_t tableCount;
  const uint32_t* translations;  // low word language, high word code page; no VarFileInfo when 0
  size_t translationCount;
};

constexpr size_t kMaxBlock = 4096;

struct Rendered {
  std::array<uint8_t, kMaxBlock> bytes{};
  size_t pos = 0;

  constexpr void u8(uint8_t v) { bytes[pos++] = v; }
  constexpr void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
  }
  constexpr void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  }
  constexpr void text(const char16_t* s) {
    for (; *s != u'\0'; ++s) {
      u16(static_cast<uint16_t>(*s));
    }
    u16(0);
  }
  constexpr void align() {
    while (pos % 4 != 0) {
      u8(0);
    }
  }
  constexpr void patch16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Starts a node; its length is set by close().
  constexpr size_t open(const char16_t* key, uint16_t valueLength, uint16_t type) {
    align();
    const size_t start = pos;
    u16(0);
    u16(valueLength);
    u16(type);
    text(key);
    align();
    return start;
  }
  constexpr void close(size_t start) { patch16(start, static_cast<uint16_t>(pos - start)); }
};

constexpr size_t length(const char16_t* s) {
  size_t n = 0;
  while (s[n] != u'\0') {
    ++n;
  }
  return n;
}

constexpr Rendered render(const Contents& contents) {
  Rendered r;
  const size_t root = r.open(u"VS_VERSION_INFO", 52, 0);
  r.u32(0xFEEF04BD);
  r.u32(0x00010000);
  r.u32(static_cast<uint32_t>(contents.fileVersion[0]) << 16 | contents.fileVersion[1]);
  r.u32(static_cast<uint32_t>(contents.fileVersion[2]) << 16 | contents.fileVersion[3]);
  r.u32(static_cast<uint32_t>(contents.productVersion[0]) << 16 | contents.productVersion[1]);
  r.u32(static_cast<uint32_t>(contents.productVersion[2]) << 16 | contents.productVersion[3]);
  r.u32(0x3F);  // file flags mask
  r.u32(0);     // file flags
  r.u32(0x4);   // file OS: 32-bit Windows
  r.u32(0x1);   // file type: application
  r.u32(0);
  r.u32(0);
  r.u32(0);
  if (contents.tableCount > 0) {
    const size_t info = r.open(u"StringFileInfo", 0, 1);
    for (size_t t = 0; t < contents.tableCount; ++t) {
      const size_t table = r.open(contents.tables[t].name, 0, 1);
      for (size_t i = 0; i < contents.tables[t].count; ++i) {
        const Text& entry = contents.tables[t].texts[i];
        const size_t node = r.open(entry.name, static_cast<uint16_t>(length(entry.value) + 1), 1);
        r.text(entry.value);
        r.close(node);
      }
      r.close(table);
    }
    r.close(info);
  }
  if (contents.translationCount > 0) {
    const size_t info = r.open(u"VarFileInfo", 0, 1);
    const size_t var = r.open(u"Translation", static_cast<uint16_t>(4 * contents.translationCount), 0);
    for (size_t i = 0; i < contents.translationCount; ++i) {
      r.u32(contents.translations[i]);
    }
    r.close(var);
    r.close(info);
  }
  r.close(root);
  r.align();
  return r;
}

constexpr size_t size(const Contents& contents) { return render(contents).pos; }

template <size_t N>
constexpr std::array<uint8_t, N> build(const Contents& contents) {
  const Rendered r = render(contents);
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < N; ++i) {
    out[i] = r.bytes[i];
  }
  return out;
}

} // namespace qz::versionblock

// Places a version block built from contents in the program's ".qzversion" section.
#define QZ_VERSION_BLOCK(contents)                                                                        \
  [[gnu::used, gnu::section(".qzversion"), gnu::aligned(4)]] static const std::array<                  \
      uint8_t, ::qz::versionblock::size(contents)>                                                          \
      qz_version_block = ::qz::versionblock::build<::qz::versionblock::size(contents)>(contents)
