// The PHY's transmit test mode, as the write sequences enter it: a 10 Mb/s
// test signal selected in extended register 0x0A, the 100 Mb/s test (MII 0x10
// bit 1 followed by a forced-100 control write), or a 1000BASE-T test mode in
// MII 0x09 bits 15:13. The next control write ends it. While it runs the PHY
// sends the test signal and has no link.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace qzsim {

class PhyTestMode {
public:
  enum class Kind { None, Signal10M, Test100M, Test1000M };

  bool active() const { return m_kind != Kind::None; }
  Kind kind() const { return m_kind; }
  uint32_t mode() const { return m_mode; }
  // "none", "10M signal 3", "100M", "1000M mode 2"
  std::string describe() const;

  void enter(Kind kind, uint32_t mode) {
    m_kind = kind;
    m_mode = mode;
  }
  void end() {
    m_kind = Kind::None;
    m_mode = 0;
  }
  // Extended 0x0A as it was before a 10 Mb/s test signal replaced it.
  uint16_t savedExt0A() const { return m_savedExt0A; }
  void setSavedExt0A(uint16_t value) { m_savedExt0A = value; }
  // MII 0x10 bit 1 was written since the last control write.
  bool armed100M() const { return m_armed100M; }
  void setArmed100M(bool armed) { m_armed100M = armed; }

  nlohmann::json toJson() const;
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const PhyTestMode&) const = default;

private:
  Kind m_kind = Kind::None;
  uint32_t m_mode = 0;
  uint16_t m_savedExt0A = 0;
  bool m_armed100M = false;
};

} // namespace qzsim
