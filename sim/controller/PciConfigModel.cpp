/*
 * Models PCI configuration space, with the identity dwords at 0x00, 0x08 and 0x2C computed on
 * every read and dropped on write. Every other offset lives in a sparse RegisterFile, where
 * unwritten offsets read as 0.
 */
#include "PciConfigModel.h"

#include "EfuseModel.h"
#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

PciConfigModel PciConfigModel::factory(uint8_t revision) {
  PciConfigModel model;
  model.m_revision = revision;
  model.m_dwords.write(0x04, 0x00100007);
  model.m_dwords.write(LINK_CONTROL, 0x00000002);
  return model;
}

uint32_t PciConfigModel::read(uint32_t offset, const EfuseModel& efuse) const {
  switch (offset) {
  case 0x00: return (static_cast<uint32_t>(DEVICE_ID) << 16) | VENDOR_ID;
  // Class in the upper bytes and revision in the low byte, so revision 1 reads 0x02000001.
  case 0x08: return 0x02000000u | m_revision;
  case 0x2C: return (static_cast<uint32_t>(efuse.subsystemDeviceId()) << 16) | efuse.subsystemVendorId();
  default: return m_dwords.read(offset);
  }
}

void PciConfigModel::write(uint32_t offset, uint32_t value) {
  // Writes to the three computed dwords are dropped, so those dwords always stay derived.
  if (offset != 0x00 && offset != 0x08 && offset != 0x2C) {
    m_dwords.write(offset, value);
  }
}

nlohmann::json PciConfigModel::toJson() const {
  return {{"revision", hex(m_revision, 2)}, {"dwords", m_dwords.toJson()}};
}

bool PciConfigModel::fromJson(const nlohmann::json& json, std::string& problem) {
  return jsonf::number(json, "revision", m_revision, problem) &&
         jsonf::within("dwords", m_dwords.mergeJson(jsonf::section(json, "dwords"), problem), problem);
}

} // namespace qzsim
