/*
 * Converts between wstring text holding one code point per wchar_t and UTF-8 bytes or UTF-16
 * units; the INI document uses these to decode and encode names and values. No conversion fails:
 * input that is not a valid character becomes U+FFFD.
 */
#include "WideText.h"

#include <cstdint>

namespace qz::posix {

std::string toUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) {
    auto c = static_cast<uint32_t>(ch);
    // Surrogates and numbers past Unicode are written as U+FFFD, the bytes EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, U+00E9 gives C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring fromUtf8(const std::string& text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = static_cast<unsigned char>(text[i++]);
    int extra = 0;
    uint32_t smallest = 0;
    if (c >= 0xF0) { c &= 0x07; extra = 3; smallest = 0x10000; }
    else if (c >= 0xE0) { c &= 0x0F; extra = 2; smallest = 0x800; }
    else if (c >= 0xC0) { c &= 0x1F; extra = 1; smallest = 0x80; }
    else if (c >= 0x80) { c = 0xFFFD; }
    bool cut = false;
    for (int k = 0; k < extra; ++k) {
      // On a cut sequence, the byte that is not a continuation is not consumed, so it starts the
      // next character.
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        cut = true;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // An overlong form, a surrogate or a number past Unicode is no character:
    // read as one, "\xC0\x8D" would be a line end hidden in a name.
    if (cut || (extra > 0 && (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))) {
      c = 0xFFFD;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::u16string toUtf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t ch : text) {
    auto c = static_cast<uint32_t>(ch);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
      // Below 0x10000, a value passes unchanged as one unit.
      out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
  return out;
}

std::wstring fromUtf16(std::u16string_view units) {
  std::wstring out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    // A high surrogate followed by a low one makes one character: D83D DE00 gives 0x1F600. An
    // unpaired surrogate passes through as it is.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
      const uint32_t low = units[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

} // namespace qz::posix
