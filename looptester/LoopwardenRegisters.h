// What Loopwarden alone reads or sets on the controller: its PHY control
// words, a GMAC register and the PCI configuration dwords. The registers and
// bits it shares with the library are the library's (KoraRegisters.h).
#pragma once
#include <cstdint>

#include "KoraRegisters.h"

namespace loopwarden {

// Reset with auto-negotiation at 1000 Mb/s full duplex: the PHY's normal state.
constexpr uint32_t PHY_CONTROL_NORMAL = PHY_CONTROL_RESET | PHY_CONTROL_AUTONEG | PHY_CONTROL_FORCED_1000M;
// Internal loopback at 1000 Mb/s full duplex.
constexpr uint32_t PHY_CONTROL_LOOPBACK_1000 = PHY_CONTROL_LOOPBACK | PHY_CONTROL_FORCED_1000M;

constexpr uint32_t GMAC_REG_0 = 0x0;

// ---- PCI configuration ----

constexpr uint32_t PCI_CFG_REVISION = 0x08;
// Link control: ASPM in bits 1:0.
constexpr uint32_t PCI_CFG_ASPM = 0x80;
constexpr uint32_t ASPM_BITS = 0x3;

} // namespace loopwarden
