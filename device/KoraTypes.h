// Value types shared by the library, the loopback engine and the programs.
#pragma once
#include <cstdint>
#include <optional>

#include "KoraRegisters.h"

enum LinkSpeed : uint32_t {
  SPEED_AUTO = 0,
  SPEED_10M = 1,
  SPEED_100M = 2,
  SPEED_1000M = 3,
};

// The link-status speed code of a forced speed; none for SPEED_AUTO or a value
// that names no speed.
constexpr std::optional<uint32_t> gmacSpeedCodeOf(LinkSpeed speed) {
  if (speed < SPEED_10M || speed > SPEED_1000M) {
    return std::nullopt;
  }
  return speed - SPEED_10M;
}

// The link status a MAC linked at a forced speed reads as; none as above.
constexpr std::optional<uint32_t> gmacLinkBitsFor(LinkSpeed speed) {
  const std::optional<uint32_t> code = gmacSpeedCodeOf(speed);
  return code ? std::optional<uint32_t>(gmacLinkedStatus(*code)) : std::nullopt;
}

struct PatchItem {
  uint8_t index = 0;     // 0 to 38
  uint32_t address = 0;  // GMAC register
  uint32_t value = 0;
  bool isFree() const { return address == 0 && value == 0; }
};

constexpr int EFUSE_PATCH_ITEM_COUNT = 39;
constexpr int EFUSE_SIZE = 256;
// The bytes after the patch-item table (0xFC..0xFF), which only an LED block fills.
constexpr uint32_t EFUSE_SPARE_BYTES_FIRST = 0xFC;
// The last bytes of the eFuse's first two regions (A from byte 0, B after
// it); region C runs from the byte after B to the end.
constexpr uint32_t EFUSE_REGION_A_LAST = 6;
constexpr uint32_t EFUSE_REGION_B_LAST = 17;

enum LedPowerState : uint32_t {
  LED_POWER_S0 = 0,
  LED_POWER_S3 = 1,
  LED_POWER_S5 = 2,
  LED_POWER_DISABLE = 3,
};

constexpr uint8_t LED_MODE_CUSTOM = 31;
constexpr int LED_GROUP_COUNT = 4;
constexpr int LED_REGISTERS_PER_GROUP = 5;

// Value 5 * group + r is LED register 0xA00B + r in power state `group`.
struct LedConfig {
  uint32_t values[LED_GROUP_COUNT * LED_REGISTERS_PER_GROUP] = {};
  uint32_t& at(uint32_t group, uint32_t reg) { return values[group * LED_REGISTERS_PER_GROUP + reg]; }
  uint32_t at(uint32_t group, uint32_t reg) const { return values[group * LED_REGISTERS_PER_GROUP + reg]; }
};
static_assert(sizeof(LedConfig) == 80);

// The LED registers as the controller's driver sets them when no LED
// configuration of the user's is in force.
inline constexpr LedConfig LED_DRIVER_DEFAULTS{{
    0xE000, 0x2600, 0x1800, 0x0000, 0x0006,  // S0
    0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // S3
    0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // S5
    0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // Disable
}};

// The driver's counter block; fields are read at explicit little-endian offsets
// by whoever shows them, so the record stays a plain byte image.
struct PackageCounterRecord {
  uint8_t bytes[344] = {};
};
static_assert(sizeof(PackageCounterRecord) == 344);
