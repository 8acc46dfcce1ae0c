#include "GmacModel.h"

namespace qzsim {

GmacModel GmacModel::factory() {
  GmacModel gmac;
  gmac.m_registers.write(STABILITY_REG, 0x111);
  return gmac;
}

uint32_t GmacModel::read(uint32_t reg, const LinkStatus& link) const {
  const uint32_t stored = m_registers.read(reg);
  if (reg != LINK_STATUS_REG) {
    return stored;
  }
  // Wholly the PHY's: what was written there (the LED patch item's 0x16) never shows.
  return link.up ? 0x07u | (static_cast<uint32_t>(link.rate) << 3) : 0u;
}

} // namespace qzsim
