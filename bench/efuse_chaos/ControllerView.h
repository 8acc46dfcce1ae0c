// What `qzsim show N` says of one virtual controller, read into the values a
// burn may change: the eFuse image, the MAC address, the subsystem IDs, the
// LED mode and the LED block in force, the LED registers in force and the
// driver's state.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qzbench {

struct ControllerView {
  bool valid = false;          // show succeeded and every part was found
  std::string text;            // the whole output
  std::array<uint8_t, 256> efuse{};
  std::string mac;             // "02:00:00:00:00:01"
  std::string subsystem;       // "device 0x6295, vendor 0xC4E7"
  int ledMode = -1;
  int ledBlocks = 0;           // LED blocks burned, as show counts them
  std::array<uint16_t, 20> ledInForce{};  // value 5g + r: register 0xA00B + r in state g (S0, S3, S5, Disable)
  bool enabled = false;
  int driverStart = -1;
  int freeItems = 0;

  static ControllerView parse(const std::string& text);

  // The words of the newest LED block while the LED mode is 31, in the order
  // of ledInForce; nothing while no block is in force.
  std::optional<std::array<uint16_t, 20>> blockInForce() const;
  // The six bytes of patch item n.
  std::array<uint8_t, 6> item(int n) const;
  bool itemUsed(int n) const;
};

} // namespace qzbench
