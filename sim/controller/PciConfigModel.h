// PCI configuration space as the driver exposes it by dword offset. Identity
// dwords are read-only and derived (0x00 IDs, 0x08 class and revision, 0x2C
// subsystem IDs from the eFuse); everything else is plain storage.
#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "RegisterFile.h"

namespace qzsim {

class EfuseModel;

class PciConfigModel {
public:
  static constexpr uint16_t VENDOR_ID = 0xC4E7;
  static constexpr uint16_t DEVICE_ID = 0x6295;
  static constexpr uint32_t SIZE = 0x1000;
  static constexpr uint32_t LINK_CONTROL = 0x80;  // bits 1:0 ASPM

  static PciConfigModel factory(uint8_t revision);

  bool validOffset(uint32_t offset) const { return offset < SIZE && (offset & 3) == 0; }
  uint32_t read(uint32_t offset, const EfuseModel& efuse) const;
  void write(uint32_t offset, uint32_t value);
  uint8_t revision() const { return m_revision; }
  void setRevision(uint8_t revision) { m_revision = revision; }

  nlohmann::json toJson() const;
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const PciConfigModel&) const = default;

private:
  uint8_t m_revision = 1;
  RegisterFile m_dwords;
};

} // namespace qzsim
