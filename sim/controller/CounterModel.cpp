/*
 * Gives little-endian 64- and 32-bit access to the fixed 344-byte counter array and stores it as
 * JSON byte rows; the caller's offset must leave room for the whole value within SIZE.
 */
#include "CounterModel.h"

#include "JsonFields.h"

namespace qzsim {

// Walks from the highest byte down, shifting each one in below the last, so bytes 01 02 00 00 00
// 00 00 00 at the offset read as 0x0201.
uint64_t CounterModel::u64(size_t offset) const {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) {
    value = (value << 8) | m_bytes[offset + static_cast<size_t>(i)];
  }
  return value;
}

uint32_t CounterModel::u32(size_t offset) const {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | m_bytes[offset + static_cast<size_t>(i)];
  }
  return value;
}

void CounterModel::setU64(size_t offset, uint64_t value) {
  for (size_t i = 0; i < 8; ++i) {
    m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void CounterModel::setU32(size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) {
    m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

nlohmann::json CounterModel::toJson() const { return {{"bytes", jsonf::bytesToRows(m_bytes.data(), m_bytes.size())}}; }

void CounterModel::fromJson(const nlohmann::json& json) {
  jsonf::rowsToBytes(jsonf::section(json, "bytes"), m_bytes.data(), m_bytes.size());
}

} // namespace qzsim
