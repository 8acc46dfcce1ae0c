// The controller's registers as Loopwarden drives them through its own device
// class: PHY MII and extended registers, GMAC registers and PCI configuration
// dwords, with the bits it reads or sets. Loopwarden does not use the device
// library's managers, so it keeps its own names; each is written here once.
#pragma once
#include <cstdint>

namespace loopwarden {

// ---- PHY: MII registers ----

constexpr uint32_t PHY_BMCR = 0x00;
constexpr uint32_t PHY_BMSR = 0x01;
// The window onto the extended registers: number, then data.
constexpr uint32_t PHY_EXT_ADDRESS = 0x1E;
constexpr uint32_t PHY_EXT_DATA = 0x1F;

constexpr uint32_t BMCR_RESET = 1u << 15;
constexpr uint32_t BMCR_LOOPBACK = 1u << 14;
constexpr uint32_t BMCR_SPEED_100 = 1u << 13;
constexpr uint32_t BMCR_AUTONEG = 1u << 12;
constexpr uint32_t BMCR_FULL_DUPLEX = 1u << 8;
constexpr uint32_t BMCR_SPEED_1000 = 1u << 6;
// Reset with auto-negotiation at 1000 Mb/s full duplex: the PHY's normal state.
constexpr uint32_t BMCR_NORMAL = BMCR_RESET | BMCR_AUTONEG | BMCR_FULL_DUPLEX | BMCR_SPEED_1000;
// Internal loopback at 1000 Mb/s full duplex.
constexpr uint32_t BMCR_LOOPBACK_1000 = BMCR_LOOPBACK | BMCR_FULL_DUPLEX | BMCR_SPEED_1000;

constexpr uint32_t BMSR_LINK = 1u << 2;

// ---- PHY: extended registers ----

constexpr uint32_t PHY_EXT_LOOPBACK = 0x0A;
constexpr uint32_t PHY_EXT_LOOPBACK_EXTERNAL = 1u << 4;
constexpr uint32_t PHY_EXT_SLEEP = 0x27;
constexpr uint32_t PHY_EXT_SLEEP_ON = 1u << 15;

// ---- GMAC ----

constexpr uint32_t GMAC_REG_0 = 0x0;
constexpr uint32_t GMAC_REG_8 = 0x8;
constexpr uint32_t GMAC_REG_8_BIT0 = 1u << 0;
constexpr uint32_t GMAC_LINK_STATUS = 0x1004;
constexpr uint32_t GMAC_LINK_UP = 1u << 1;
// Bits 4:3 of the link status: 0 = 10 Mb/s, 1 = 100 Mb/s, 2 = 1000 Mb/s.
constexpr uint32_t gmacSpeedCode(uint32_t linkStatus) { return (linkStatus >> 3) & 0x3; }
constexpr uint32_t GMAC_DEVICE_STABILITY = 0x1188;

// ---- PCI configuration ----

constexpr uint32_t PCI_CFG_REVISION = 0x08;
// Link control: ASPM in bits 1:0.
constexpr uint32_t PCI_CFG_ASPM = 0x80;
constexpr uint32_t ASPM_BITS = 0x3;

} // namespace loopwarden
