/*
 * Keeps a 256-byte one-time-programmable image in which writes may only add bits, and derives
 * every view from it. A table of 39 six-byte patch items starts at 0x12, and the highest-indexed
 * used item for a register address is the one in force. The MAC address and subsystem IDs are
 * stored as such items and fall back to factory values. Bytes 0 and 7 carry the LED mode and
 * Wake-on-LAN bits, and up to two 40-byte LED blocks reuse items 24 onward once the mode is
 * custom. Every burn passes through canBurn.
 */
#include "EfuseModel.h"

#include <algorithm>

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

namespace {

// The first block fills the eFuse to its end; the second ends before item 32.
static_assert(EfuseModel::LED_BLOCK_FIRST + EfuseModel::LED_BLOCK_SIZE == EfuseModel::SIZE);
static_assert(EfuseModel::SPARE_BYTES_FIRST + 4 == EfuseModel::SIZE);
static_assert(EfuseModel::LED_BLOCK_SECOND + EfuseModel::LED_BLOCK_SIZE <=
              EfuseModel::PATCH_BASE + EfuseModel::PATCH_ITEM_SIZE * EfuseModel::FIRST_BURN_FIRST_ITEM);

// Words are stored Disable group first, S0 last; values run S0 first.
size_t valueOfWord(int word) {
  // Stored groups run from Disable down, so the group index is reversed: word 0 maps to value 15
  // (Disable, first register) and word 19 to value 4 (S0, last register).
  const int group = EfuseModel::LED_GROUPS - 1 - word / EfuseModel::LED_REGISTERS_PER_GROUP;
  return static_cast<size_t>(group * EfuseModel::LED_REGISTERS_PER_GROUP + word % EfuseModel::LED_REGISTERS_PER_GROUP);
}

} // namespace

EfuseModel EfuseModel::factory(const Mac& factoryMac, uint16_t subsystemVendor, uint16_t subsystemDevice) {
  EfuseModel model;
  std::copy(factoryMac.begin(), factoryMac.end(), model.m_bytes.begin() + FACTORY_MAC_OFFSET);
  model.m_factorySubsystemVendor = subsystemVendor;
  model.m_factorySubsystemDevice = subsystemDevice;
  return model;
}

bool EfuseModel::canBurn(size_t offset, const uint8_t* data, size_t size) const {
  // Written as two comparisons so offset + size cannot wrap; offset 250 with size 10 is refused
  // because 10 > 6.
  if (offset > SIZE || size > SIZE - offset) {
    return false;
  }
  for (size_t i = 0; i < size; ++i) {
    // A stored bit that data lacks would have to be cleared: byte 0x05 with data 0x04 gives 0x01
    // and refuses the whole burn, so data must repeat the bits already set.
    if ((m_bytes[offset + i] & ~data[i]) != 0) {
      return false;
    }
  }
  return true;
}

bool EfuseModel::burn(size_t offset, const uint8_t* data, size_t size) {
  if (!canBurn(offset, data, size)) {
    return false;
  }
  std::copy(data, data + size, m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

EfuseModel::Item EfuseModel::item(int index) const {
  Item result;
  if (index < 0 || index >= PATCH_ITEMS) {
    return result;
  }
  // Item i starts at 0x12 + 6i, with two address bytes followed by four value bytes, each
  // little-endian; item 38 ends at 0xFB, just before the spare bytes.
  const size_t at = PATCH_BASE + PATCH_ITEM_SIZE * static_cast<size_t>(index);
  result.address = static_cast<uint32_t>(m_bytes[at] | (m_bytes[at + 1] << 8));
  result.value = static_cast<uint32_t>(m_bytes[at + 2]) | (static_cast<uint32_t>(m_bytes[at + 3]) << 8) |
                 (static_cast<uint32_t>(m_bytes[at + 4]) << 16) | (static_cast<uint32_t>(m_bytes[at + 5]) << 24);
  return result;
}

void EfuseModel::putItem(std::array<uint8_t, PATCH_ITEM_SIZE>& raw, uint32_t address, uint32_t value) const {
  raw[0] = static_cast<uint8_t>(address);
  raw[1] = static_cast<uint8_t>(address >> 8);
  for (int i = 0; i < 4; ++i) {
    raw[2 + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// With the LED mode custom, only items 0..23 count, so free counts, searches and item burns all
// stop short of the LED area.
int EfuseModel::patchItemCount() const { return ledModeCustom() ? LED_AREA_FIRST_ITEM : PATCH_ITEMS; }

bool EfuseModel::burnItem(int index, uint32_t address, uint32_t value) {
  // A free item is all zero, so once these checks pass, the burn below cannot clash with set bits.
  if (index < 0 || index >= patchItemCount() || address > ITEM_ADDRESS_MAX || !item(index).isFree()) {
    return false;
  }
  std::array<uint8_t, PATCH_ITEM_SIZE> raw{};
  putItem(raw, address, value);
  return burn(PATCH_BASE + PATCH_ITEM_SIZE * static_cast<size_t>(index), raw.data(), raw.size());
}

int EfuseModel::newestItem(uint32_t address) const {
  // Scans downward, so the highest-indexed used item with this address wins; items beyond
  // patchItemCount are never considered.
  for (int i = patchItemCount() - 1; i >= 0; --i) {
    const Item it = item(i);
    if (!it.isFree() && it.address == address) {
      return i;
    }
  }
  return -1;
}

int EfuseModel::lowestFreeItem(int from) const {
  for (int i = from; i < patchItemCount(); ++i) {
    if (item(i).isFree()) {
      return i;
    }
  }
  return -1;
}

bool EfuseModel::noFreeItemBelowNewest(uint32_t reg) const {
  const int lowestFree = lowestFreeItem();
  // A newest of -1 lets any free item pass. With the newest item for the register at 5 and item 3
  // free, a new item at 3 would stay overridden by item 5, so this returns false.
  return lowestFree < 0 || lowestFree > newestItem(reg);
}

int EfuseModel::freeItemCount() const {
  int count = 0;
  for (int i = 0; i < patchItemCount(); ++i) {
    count += item(i).isFree() ? 1 : 0;
  }
  return count;
}

EfuseModel::Mac EfuseModel::macAddress() const {
  Mac mac{};
  const int low = newestItem(MAC_LOW_REG);
  const int high = newestItem(MAC_HIGH_REG);
  if (low < 0 || high < 0) {
    std::copy_n(m_bytes.begin() + FACTORY_MAC_OFFSET, mac.size(), mac.begin());
    return mac;
  }
  const uint32_t lowValue = item(low).value;
  const uint32_t highValue = item(high).value;
  // A low value of 0x44332211 gives mac[0..3] = 11 22 33 44; the low 16 bits of the high value
  // give mac[4] and mac[5].
  for (int i = 0; i < 4; ++i) {
    mac[i] = static_cast<uint8_t>(lowValue >> (8 * i));
  }
  mac[4] = static_cast<uint8_t>(highValue);
  mac[5] = static_cast<uint8_t>(highValue >> 8);
  return mac;
}

bool EfuseModel::burnMacAddress(const Mac& mac) {
  const int low = lowestFreeItem();
  const int high = low < 0 ? -1 : lowestFreeItem(low + 1);
  // Both free items and both order checks are settled before any burn, so a refusal leaves the
  // image unchanged.
  if (high < 0 || !noFreeItemBelowNewest(MAC_LOW_REG) || !noFreeItemBelowNewest(MAC_HIGH_REG)) {
    return false;
  }
  const uint32_t lowValue = static_cast<uint32_t>(mac[0]) | (static_cast<uint32_t>(mac[1]) << 8) |
                            (static_cast<uint32_t>(mac[2]) << 16) | (static_cast<uint32_t>(mac[3]) << 24);
  const uint32_t highValue = static_cast<uint32_t>(mac[4]) | (static_cast<uint32_t>(mac[5]) << 8);
  return burnItem(low, MAC_LOW_REG, lowValue) && burnItem(high, MAC_HIGH_REG, highValue);
}

uint16_t EfuseModel::subsystemVendorId() const {
  const int at = newestItem(SUBSYSTEM_REG);
  // The vendor ID is the low 16 bits of the newest subsystem item and the device ID the high 16;
  // with no such item, the stored factory IDs are used.
  return at < 0 ? m_factorySubsystemVendor : static_cast<uint16_t>(item(at).value);
}

uint16_t EfuseModel::subsystemDeviceId() const {
  const int at = newestItem(SUBSYSTEM_REG);
  return at < 0 ? m_factorySubsystemDevice : static_cast<uint16_t>(item(at).value >> 16);
}

bool EfuseModel::burnSubsystemIds(uint32_t deviceId, uint32_t vendorId) {
  const int at = lowestFreeItem();
  if (deviceId > SUBSYSTEM_ID_MAX || vendorId > SUBSYSTEM_ID_MAX || at < 0 || !noFreeItemBelowNewest(SUBSYSTEM_REG)) {
    return false;
  }
  return burnItem(at, SUBSYSTEM_REG, (deviceId << 16) | vendorId);
}

bool EfuseModel::ledAreaBlank() const {
  // Item 24 starts at 0x12 + 144 = 0xA2, and the check runs from there through 0xFF, the spare
  // bytes included.
  const size_t first = PATCH_BASE + PATCH_ITEM_SIZE * static_cast<size_t>(LED_AREA_FIRST_ITEM);
  return std::all_of(m_bytes.begin() + static_cast<std::ptrdiff_t>(first), m_bytes.end(),
                     [](uint8_t byte) { return byte == 0; });
}

bool EfuseModel::burnByte0(uint8_t value) {
  // Only a change into custom mode needs a blank LED area; when the mode is already custom, the
  // byte is burned under the bit rule alone.
  if ((value & LED_MODE_MASK) == LED_MODE_CUSTOM && !ledModeCustom() && !ledAreaBlank()) {
    return false;
  }
  return burn(LED_MODE_BYTE, &value, 1);
}

bool EfuseModel::enableWol() {
  const uint8_t value = static_cast<uint8_t>(m_bytes[WOL_BYTE] | WOL_BIT);
  return burn(WOL_BYTE, &value, 1);
}

int EfuseModel::ledBlockCount() const {
  if (!ledModeCustom()) {
    return 0; // the LED area holds patch items
  }
  int count = 0;
  // The first block counts as present when any spare byte 0xFC..0xFF is nonzero, or when any item
  // in 32..38 is used.
  for (size_t offset = SIZE - 1; offset >= SPARE_BYTES_FIRST; --offset) {
    if (m_bytes[offset] != 0) {
      count = 1;
      break;
    }
  }
  for (int i = FIRST_BURN_LAST_ITEM; count == 0 && i >= FIRST_BURN_FIRST_ITEM; --i) {
    if (!item(i).isFree()) {
      count = 1;
    }
  }
  // Any used item in 24..31 counts as the second block and adds one to the first-burn result.
  for (int i = SECOND_BURN_LAST_ITEM; i >= SECOND_BURN_FIRST_ITEM; --i) {
    if (!item(i).isFree()) {
      return count + 1;
    }
  }
  return count;
}

bool EfuseModel::ledBlock(std::array<uint32_t, LED_VALUES>& values) const {
  const int count = ledBlockCount();
  if (count == 0) {
    return false;
  }
  const size_t start = count == 1 ? LED_BLOCK_FIRST : LED_BLOCK_SECOND;
  for (int word = 0; word < LED_VALUES; ++word) {
    const size_t at = start + 2 * static_cast<size_t>(word);
    values[valueOfWord(word)] = static_cast<uint32_t>(m_bytes[at] | (m_bytes[at + 1] << 8));
  }
  return true;
}

bool EfuseModel::burnLedBlock(const std::array<uint32_t, LED_VALUES>& values) {
  const int count = ledBlockCount();
  if (!ledModeCustom() || count >= MAX_LED_BLOCKS) {
    return false;
  }
  // The first burn goes to 0xD8..0xFF and the second to 0xAA..0xD1; with two blocks, ledBlock
  // reads the one at 0xAA.
  const size_t start = count == 0 ? LED_BLOCK_FIRST : LED_BLOCK_SECOND;
  // A block goes only onto blank bytes: burning over patch items or an
  // earlier block would merge the two into something nobody wrote.
  for (size_t i = 0; i < LED_BLOCK_SIZE; ++i) {
    if (m_bytes[start + i] != 0) {
      return false;
    }
  }
  std::array<uint8_t, LED_BLOCK_SIZE> raw{};
  for (int word = 0; word < LED_VALUES; ++word) {
    const uint32_t value = values[valueOfWord(word)];
    if (value > LED_VALUE_MAX) {
      return false;
    }
    raw[2 * static_cast<size_t>(word)] = static_cast<uint8_t>(value);
    raw[2 * static_cast<size_t>(word) + 1] = static_cast<uint8_t>(value >> 8);
  }
  // The count finds a block by the bits it set: one it would not see leaves
  // mode 31 in force with no block, so it is not burned at all.
  EfuseModel burned = *this;
  // The burn is tried on a copy and kept only if the count then rises by one; an all-zero block,
  // for example, sets no bit and is refused.
  if (!burned.burn(start, raw.data(), raw.size()) || burned.ledBlockCount() != count + 1) {
    return false;
  }
  *this = burned;
  return true;
}

nlohmann::json EfuseModel::toJson() const {
  return {
      {"bytes", jsonf::bytesToRows(m_bytes.data(), m_bytes.size())},
      {"factorySubsystemVendorId", hex(m_factorySubsystemVendor, 4)},
      {"factorySubsystemDeviceId", hex(m_factorySubsystemDevice, 4)},
  };
}

bool EfuseModel::fromJson(const nlohmann::json& json, std::string& problem) {
  if (!json.is_object() || !json.contains("bytes")) {
    problem = "the eFuse image (efuse.bytes) is missing";
    return false;
  }
  if (!jsonf::exactRowsToBytes(json["bytes"], m_bytes.data(), m_bytes.size(), problem)) {
    problem = "the eFuse image (efuse.bytes) is malformed: " + problem;
    return false;
  }
  // Factory IDs keep their current values when absent; a bad one fails, and its name is prefixed
  // with efuse.
  if (!jsonf::number(json, "factorySubsystemVendorId", m_factorySubsystemVendor, problem) ||
      !jsonf::number(json, "factorySubsystemDeviceId", m_factorySubsystemDevice, problem)) {
    problem = "efuse." + problem;  // named from the file's top, as the image is
    return false;
  }
  return true;
}

} // namespace qzsim
