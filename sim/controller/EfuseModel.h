// The controller's 256 one-time-programmable eFuse bytes. Every value the
// driver reports (raw bytes, patch items, MAC address, subsystem IDs, LED mode,
// Wake-on-LAN, LED blocks) is derived from this one image, so the views agree.
// A burn can only set bits: one that would clear a bit is refused whole.
#pragma once
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace qzsim {

class EfuseModel {
public:
  // The eFuse layout: every number the virtual controller gives a meaning to.
  static constexpr size_t SIZE = 256;
  static constexpr int PATCH_ITEMS = 39;
  static constexpr size_t PATCH_BASE = 0x12;
  static constexpr size_t PATCH_ITEM_SIZE = 6;
  static constexpr uint32_t ITEM_ADDRESS_MAX = 0xFFFF;  // an item holds a 16-bit register address
  static constexpr uint32_t MAC_LOW_REG = 0x1520;   // mac[0..3], mac[0] in bits 7:0
  static constexpr uint32_t MAC_HIGH_REG = 0x1524;  // mac[4..5] in bits 15:0
  static constexpr uint32_t SUBSYSTEM_REG = 0x2C;   // device << 16 | vendor
  static constexpr uint32_t SUBSYSTEM_ID_MAX = 0xFFFF;
  static constexpr size_t FACTORY_MAC_OFFSET = 1;   // bytes 1-6
  static constexpr size_t LED_MODE_BYTE = 0;
  static constexpr uint8_t LED_MODE_MASK = 0x1F;    // bits 4:0; the others are kept
  static constexpr uint8_t LED_MODE_CUSTOM = 31;
  static constexpr size_t WOL_BYTE = 7;
  static constexpr uint8_t WOL_BIT = 0x04;
  static constexpr size_t LED_BLOCK_FIRST = 0xD8;
  static constexpr size_t LED_BLOCK_SECOND = 0xAA;
  static constexpr size_t LED_BLOCK_SIZE = 40;
  static constexpr int LED_GROUPS = 4;              // S0, S3, S5, Disable; stored Disable first
  static constexpr int LED_REGISTERS_PER_GROUP = 5; // 0xA00B..0xA00F
  static constexpr int LED_VALUES = LED_GROUPS * LED_REGISTERS_PER_GROUP;
  static constexpr uint32_t LED_VALUE_MAX = 0xFFFF; // a block holds 16-bit words
  static constexpr int MAX_LED_BLOCKS = 2;
  // While the LED mode is custom, items from here on lie under the LED blocks.
  static constexpr int LED_AREA_FIRST_ITEM = 24;
  // Where the block count looks, as the library counts: the bytes after the
  // table (the first block's last four) and items 32..38 for the first burn,
  // items 24..31 for the second.
  static constexpr size_t SPARE_BYTES_FIRST = PATCH_BASE + PATCH_ITEM_SIZE * PATCH_ITEMS;  // 0xFC
  static constexpr int FIRST_BURN_FIRST_ITEM = 32;
  static constexpr int FIRST_BURN_LAST_ITEM = PATCH_ITEMS - 1;
  static constexpr int SECOND_BURN_FIRST_ITEM = LED_AREA_FIRST_ITEM;
  static constexpr int SECOND_BURN_LAST_ITEM = FIRST_BURN_FIRST_ITEM - 1;

  struct Item {
    uint32_t address = 0;
    uint32_t value = 0;
    bool isFree() const { return address == 0 && value == 0; }
  };
  using Mac = std::array<uint8_t, 6>;

  // A fresh part: all zero but the factory MAC in bytes 1-6.
  static EfuseModel factory(const Mac& factoryMac, uint16_t subsystemVendor, uint16_t subsystemDevice);

  const std::array<uint8_t, SIZE>& bytes() const { return m_bytes; }
  uint8_t byte(size_t offset) const { return m_bytes[offset]; }

  bool canBurn(size_t offset, const uint8_t* data, size_t size) const;
  bool burn(size_t offset, const uint8_t* data, size_t size);
  // Test set-up only (qzsim): rewrites a byte, clearing bits included.
  void forceByte(size_t offset, uint8_t value) { m_bytes[offset] = value; }

  Item item(int index) const;
  // The items the driver takes for patch items: all 39, or 0..23 while the
  // LED mode is custom (the rest is the LED area then).
  int patchItemCount() const;
  // Burns a blank patch item; refused for a used item, an index beyond the
  // patch items (the LED area included) or an address above 16 bits.
  bool burnItem(int index, uint32_t address, uint32_t value);
  int newestItem(uint32_t address) const;  // -1 when none
  int lowestFreeItem(int from = 0) const;  // -1 when none
  int freeItemCount() const;               // among the patch items

  Mac macAddress() const;
  // The MAC address and the subsystem IDs go into the lowest free items, and
  // the newest item of a register is the one in force: refused while a free
  // item lies below the newest item of a register they write (the new item
  // would never take effect), and when too few items are free.
  bool burnMacAddress(const Mac& mac);
  uint16_t subsystemVendorId() const;
  uint16_t subsystemDeviceId() const;
  bool burnSubsystemIds(uint32_t deviceId, uint32_t vendorId);

  uint8_t ledMode() const { return m_bytes[LED_MODE_BYTE] & LED_MODE_MASK; }
  bool ledModeCustom() const { return ledMode() == LED_MODE_CUSTOM; }
  // Items 24..38 and the spare bytes after them all blank.
  bool ledAreaBlank() const;
  // Refused where it would clear a bit, and where it would make the LED mode
  // custom while the LED area holds patch items (they would read as blocks).
  bool burnByte0(uint8_t value);
  bool wolEnabled() const { return (m_bytes[WOL_BYTE] & WOL_BIT) != 0; }
  bool enableWol();

  // Blocks burned so far (0, 1 or 2), judged as the library judges them:
  // none while the LED mode is not custom (a burn sets the mode first).
  int ledBlockCount() const;
  // The block in force as 20 values (value 5g + r: register 0xA00B + r in power state g).
  bool ledBlock(std::array<uint32_t, LED_VALUES>& values) const;
  // Refused while the LED mode is not custom (the block's bytes would read as
  // patch items), and when the block count would not see it afterwards (a
  // block that sets no bit): mode 31 would be in force with no block.
  bool burnLedBlock(const std::array<uint32_t, LED_VALUES>& values);

  nlohmann::json toJson() const;
  // The image loads strictly (a one-time-programmable image is never made up):
  // false, with problem, when it is missing or malformed. The factory IDs default.
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const EfuseModel&) const = default;

private:
  // No free item lies below the newest item of `reg` (true when it has none).
  bool noFreeItemBelowNewest(uint32_t reg) const;
  void putItem(std::array<uint8_t, PATCH_ITEM_SIZE>& raw, uint32_t address, uint32_t value) const;

  std::array<uint8_t, SIZE> m_bytes{};
  uint16_t m_factorySubsystemVendor = 0;
  uint16_t m_factorySubsystemDevice = 0;
};

} // namespace qzsim
