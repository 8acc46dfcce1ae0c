// The GMAC's 32-bit register file. Register 0x1004 reads as the link the PHY
// reports (bit 1 link, bits 4:3 rate, bits 0 and 2 set while linked: 0x07,
// 0x0F, 0x17; 0 without link), whatever was written there. The numbers are
// the hardware's own here, not the library's header: the model stands in for
// the controller, so it must not share the programs' view of it.
#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "LinkStatus.h"
#include "RegisterFile.h"

namespace qzsim {

class GmacModel {
public:
  static constexpr uint32_t LINK_STATUS_REG = 0x1004;
  static constexpr uint32_t STABILITY_REG = 0x1188;

  static GmacModel factory();

  uint32_t read(uint32_t reg, const LinkStatus& link) const;
  void write(uint32_t reg, uint32_t value) { m_registers.write(reg, value); }
  const RegisterFile& registers() const { return m_registers; }

  nlohmann::json toJson() const { return m_registers.toJson(); }
  bool fromJson(const nlohmann::json& json, std::string& problem) { return m_registers.mergeJson(json, problem); }
  bool operator==(const GmacModel&) const = default;

private:
  RegisterFile m_registers;
};

} // namespace qzsim
