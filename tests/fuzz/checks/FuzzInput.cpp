/*
 * Turns fuzz bytes into wide text, lines and message text. wideText decodes well-formed UTF-8 and
 * keeps any other byte as the character of its own value. narrow goes the other way for messages,
 * keeping printable ASCII and escaping everything else. lines splits on '\n' up to a limit, and
 * hexNumber formats numbers for messages.
 */
#include "FuzzInput.h"

#include <cstdio>

namespace qzfuzz {

namespace {

// The length of the UTF-8 sequence at bytes[at] and its character, or 0.
size_t utf8Sequence(std::string_view bytes, size_t at, uint32_t& character) {
  // Each lead range fixes the length, the payload bits it keeps and the smallest character that
  // length may carry. 0xC0, 0xC1 and 0xF5 and above are refused outright.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the input starts no character.
  if (at + length > bytes.size()) {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    // Each continuation byte must have the form 10xxxxxx.
    if ((byte(at + i) & 0xC0) != 0x80) {
      return 0;
    }
    character = character << 6 | (byte(at + i) & 0x3F);
  }
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  // Overlong forms, values above 0x10FFFF and surrogates are refused: E0 80 80 decodes to 0, below
  // 0x800, so it gives 0.
  return character < minimum || character > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

std::wstring wideText(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    uint32_t character = 0;
    // ASCII bytes skip decoding.
    const size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 0 : utf8Sequence(bytes, at, character);
    if (length == 0) {
      // A byte that starts no valid sequence becomes the character of its value: a lone 0xE9 gives
      // U+00E9.
      text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]));
      ++at;
    } else {
      text += static_cast<wchar_t>(character);
      at += length;
    }
  }
  return text;
}

std::vector<std::string_view> lines(std::string_view bytes, size_t limit) {
  std::vector<std::string_view> parts;
  // The loop stops one part short of the limit so that the final push holds the rest; a limit of 0
  // or 1 yields the whole input as a single part.
  while (parts.size() + 1 < limit) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      break;
    }
    parts.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  // A trailing '\n' leaves an empty last part: "a\n" gives "a" and "".
  parts.push_back(bytes);
  return parts;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    const auto u = static_cast<uint32_t>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u{%X}", u);
      out += escaped;
    }
  }
  return out;
}

std::string hexNumber(uint64_t value) {
  char text[24];
  // For example, 255 gives "0xFF".
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

} // namespace qzfuzz
