// The driver's 344-byte counter block (driver, MAC and PHY UTP counters),
// little-endian at fixed offsets.
#pragma once
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace qzsim {

class CounterModel {
public:
  static constexpr size_t SIZE = 344;

  const std::array<uint8_t, SIZE>& bytes() const { return m_bytes; }
  uint64_t u64(size_t offset) const;
  uint32_t u32(size_t offset) const;
  void setU64(size_t offset, uint64_t value);
  void setU32(size_t offset, uint32_t value);
  void clear() { m_bytes.fill(0); }

  nlohmann::json toJson() const;
  void fromJson(const nlohmann::json& json);
  bool operator==(const CounterModel&) const = default;

private:
  std::array<uint8_t, SIZE> m_bytes{};
};

} // namespace qzsim
