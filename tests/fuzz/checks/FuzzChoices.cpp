/*
 * Reads fuzz bytes as a stream of choices, taken from the front or the back, each one a single
 * byte reduced modulo the count, and 0 once the bytes run out; it also tells a shaped input apart
 * from file text by its first byte.
 */
#include "FuzzChoices.h"

#include <algorithm>

namespace qzfuzz {

unsigned FuzzChoices::pick(unsigned count) {
  // A count of 0 or 1 consumes no byte.
  if (m_bytes.empty() || count <= 1) {
    return 0;
  }
  const auto byte = static_cast<uint8_t>(m_bytes.front());
  m_bytes.remove_prefix(1);
  // For example, byte 200 with count 3 gives 2.
  return byte % count;
}

unsigned FuzzChoices::pickLast(unsigned count) {
  if (m_bytes.empty() || count <= 1) {
    return 0;
  }
  const auto byte = static_cast<uint8_t>(m_bytes.back());
  m_bytes.remove_suffix(1);
  return byte % count;
}

uint64_t FuzzChoices::number(unsigned bytes) {
  uint64_t value = 0;
  for (unsigned i = 0; i < bytes && i < 8 && !m_bytes.empty(); ++i) {
    // Least significant byte first: bytes 0x34 0x12 give 0x1234. A request past 8 bytes or past
    // the end stops early.
    value |= static_cast<uint64_t>(static_cast<uint8_t>(m_bytes.front())) << (8 * i);
    m_bytes.remove_prefix(1);
  }
  return value;
}

std::string FuzzChoices::bytes(size_t maxLength) {
  // One byte chooses a length from 0 to min(maxLength, 255), and the bytes left cap it; with
  // maxLength 10 that is pick(11).
  const size_t length = std::min<size_t>(pick(static_cast<unsigned>(std::min<size_t>(maxLength, 255)) + 1), m_bytes.size());
  std::string taken(m_bytes.substr(0, length));
  m_bytes.remove_prefix(length);
  return taken;
}

bool shapedInput(std::string_view input) {
  if (input.empty()) {
    return false;
  }
  const auto first = static_cast<uint8_t>(input.front());
  // Tab, newline and carriage return are left out because a text file may start with them.
  return first < 0x20 && first != '\t' && first != '\n' && first != '\r';
}

} // namespace qzfuzz
