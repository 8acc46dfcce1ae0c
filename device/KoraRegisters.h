// The controller's registers as the library and the loopback engine name them:
// GMAC registers, PCI configuration registers and the PHY's MII and extended
// registers, with the bits the system reads or sets. A number or mask used by
// more than one unit is named here and nowhere else.
#pragma once
#include <array>
#include <cstdint>

// ---- GMAC ----

constexpr uint32_t GMAC_REG_8 = 0x8;
constexpr uint32_t GMAC_REG_8_BIT0 = 1u << 0;

// Reads as the MAC's link status; the LED initial patch item is burned for it too.
constexpr uint32_t GMAC_REG_LINK_STATUS = 0x1004;
constexpr uint32_t GMAC_LINK_UP = 1u << 1;
// Bits 0 and 2 read as set together with the link bit while the MAC has link.
constexpr uint32_t GMAC_LINKED_BITS = 0x5 | GMAC_LINK_UP;
constexpr uint32_t GMAC_SPEED_SHIFT = 3;
constexpr uint32_t GMAC_SPEED_MASK = 0x3;
// Bits 4:3 of the link status: 0 = 10 Mb/s, 1 = 100 Mb/s, 2 = 1000 Mb/s.
constexpr uint32_t gmacSpeedCode(uint32_t linkStatus) { return (linkStatus >> GMAC_SPEED_SHIFT) & GMAC_SPEED_MASK; }
// A speed code in Mb/s; 0 for code 3, which names no rate.
constexpr uint32_t gmacSpeedMbps(uint32_t speedCode) {
  constexpr uint32_t mbps[] = {10, 100, 1000, 0};
  return mbps[speedCode & GMAC_SPEED_MASK];
}
// The whole link status of a MAC linked at the rate of `speedCode`.
constexpr uint32_t gmacLinkedStatus(uint32_t speedCode) {
  return GMAC_LINKED_BITS | (speedCode & GMAC_SPEED_MASK) << GMAC_SPEED_SHIFT;
}
static_assert(gmacLinkedStatus(0) == 0x07 && gmacLinkedStatus(1) == 0x0F && gmacLinkedStatus(2) == 0x17);

constexpr uint32_t GMAC_REG_DEVICE_STABILITY = 0x1188;
constexpr uint32_t DEVICE_STABILITY_VALUE = 0x111;
constexpr uint32_t DEVICE_STABILITY_APPLIED_BIT = 1u << 4;
// Set in the solution values, clear in the plain value.
constexpr uint32_t DEVICE_STABILITY_SOLUTION_BIT = 1u << 16;
// Solutions 1 and 2, in that order; the system shows them and never burns them.
constexpr std::array<uint32_t, 2> DEVICE_STABILITY_SOLUTIONS = {0x10111, 0x1003F};
static_assert([] {
  for (const uint32_t value : DEVICE_STABILITY_SOLUTIONS) {
    if ((value & DEVICE_STABILITY_SOLUTION_BIT) == 0 || (value & DEVICE_STABILITY_APPLIED_BIT) == 0) {
      return false;
    }
  }
  return true;
}());

// The power-optimization sequence's two registers.
constexpr uint32_t POWER_OPTIMIZATION_ADDRESS_A = 0x8BC;
constexpr uint32_t POWER_OPTIMIZATION_ADDRESS_B = 0x7C;

// The registers whose newest patch items hold the MAC address.
constexpr uint32_t MAC_ADDRESS_FIRST_REGISTER = 0x1520;
constexpr uint32_t MAC_ADDRESS_SECOND_REGISTER = 0x1524;

// ---- PCI configuration ----

// Subsystem device ID << 16 | subsystem vendor ID; its newest patch item holds them.
constexpr uint32_t PCI_SUBSYSTEM_ID_REGISTER = 0x2C;

// ---- PHY: MII registers ----

constexpr uint32_t PHY_REG_CONTROL = 0x00;
constexpr uint32_t PHY_REG_STATUS = 0x01;
constexpr uint32_t PHY_REG_ADVERTISE = 0x04;
constexpr uint32_t PHY_REG_1000T_CONTROL = 0x09;
constexpr uint32_t PHY_REG_10 = 0x10;
// The window onto the extended registers: number, then data.
constexpr uint32_t PHY_REG_EXT_ADDRESS = 0x1E;
constexpr uint32_t PHY_REG_EXT_DATA = 0x1F;

constexpr uint32_t PHY_CONTROL_RESET = 1u << 15;
constexpr uint32_t PHY_CONTROL_LOOPBACK = 1u << 14;
constexpr uint32_t PHY_CONTROL_SPEED_LOW = 1u << 13;
constexpr uint32_t PHY_CONTROL_AUTONEG = 1u << 12;
constexpr uint32_t PHY_CONTROL_FULL_DUPLEX = 1u << 8;
constexpr uint32_t PHY_CONTROL_SPEED_HIGH = 1u << 6;
// A speed forced at full duplex, auto-negotiation off.
constexpr uint32_t PHY_CONTROL_FORCED_10M = PHY_CONTROL_FULL_DUPLEX;
constexpr uint32_t PHY_CONTROL_FORCED_100M = PHY_CONTROL_SPEED_LOW | PHY_CONTROL_FULL_DUPLEX;
constexpr uint32_t PHY_CONTROL_FORCED_1000M = PHY_CONTROL_SPEED_HIGH | PHY_CONTROL_FULL_DUPLEX;

constexpr uint32_t PHY_STATUS_LINK = 1u << 2;

constexpr uint32_t PHY_ADVERTISE_10_HALF = 1u << 5;
constexpr uint32_t PHY_ADVERTISE_10_FULL = 1u << 6;
constexpr uint32_t PHY_ADVERTISE_100_HALF = 1u << 7;
constexpr uint32_t PHY_ADVERTISE_100_FULL = 1u << 8;
constexpr uint32_t PHY_ADVERTISE_1000_HALF = 1u << 8;  // in the 1000BASE-T control register
constexpr uint32_t PHY_ADVERTISE_1000_FULL = 1u << 9;

constexpr uint32_t PHY_REG10_BIT1 = 1u << 1;

// ---- PHY: extended registers ----

constexpr uint32_t PHY_EXT_00 = 0x00;
constexpr uint32_t PHY_EXT_LOOPBACK = 0x0A;
constexpr uint32_t PHY_EXT_LOOPBACK_EXTERNAL = 1u << 4;
constexpr uint32_t PHY_EXT_SLEEP = 0x27;
constexpr uint32_t PHY_EXT_SLEEP_ON = 1u << 15;
constexpr uint32_t PHY_EXT_A0 = 0xA0;
constexpr uint32_t PHY_EXT_A0_BIT15 = 1u << 15;
constexpr uint32_t PHY_EXT_A000 = 0xA000;
constexpr uint32_t PHY_EXT_A000_BIT1 = 1u << 1;
constexpr uint32_t PHY_EXT_REMOTE_LOOPBACK = 0xA006;
constexpr uint32_t PHY_EXT_REMOTE_LOOPBACK_ON = 1u << 5;
// LED register r (0 to 4) of a power state's block is 0xA00B + r.
constexpr uint32_t LED_FIRST_REGISTER = 0xA00B;

// The transmit template: eight rise/fall steps from 0x40, their enable, and
// the main and per-speed tuning registers.
constexpr uint32_t PHY_EXT_RISE_FALL_STEP_FIRST = 0x40;
constexpr uint32_t PHY_EXT_RISE_FALL_ENABLE = 0x4A;
constexpr uint32_t PHY_EXT_TEMPLATE_MAIN = 0x51;
constexpr uint32_t PHY_EXT_TEMPLATE_SPEED = 0x57;
