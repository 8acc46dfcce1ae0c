// The most recent PHY register writes as the driver received them (MII
// register number and value, the extended window's 0x1E / 0x1F included), so
// that tests can check a program's exact write sequence across processes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <nlohmann/json.hpp>

namespace qzsim {

struct PhyWrite {
  uint32_t reg = 0;
  uint16_t value = 0;
  bool operator==(const PhyWrite&) const = default;
};

class PhyWriteLog {
public:
  // Enough for the longest sequence a program issues between two checks
  // (a full template write is 22 requests, a loopback round a few dozen).
  static constexpr size_t CAPACITY = 256;

  void add(uint32_t reg, uint16_t value);
  void clear() { m_writes.clear(); }
  std::vector<PhyWrite> writes() const { return {m_writes.begin(), m_writes.end()}; }
  size_t size() const { return m_writes.size(); }

  // ["00=8140", "1E=0027", ...]: register and value in hexadecimal, oldest first.
  nlohmann::json toJson() const;
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const PhyWriteLog&) const = default;

private:
  std::deque<PhyWrite> m_writes;
};

} // namespace qzsim
