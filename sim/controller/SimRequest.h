// The virtual driver's own view of the request record and its control codes.
// A real driver carries its own protocol header; this one stays independent of
// the library so either side can be checked against the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qzsim {

constexpr uint32_t REQUEST_PAYLOAD_SIZE = 4112;

#pragma pack(push, 1)
struct SimRequest {
  uint32_t width;
  uint32_t address;
  uint32_t value;
  uint8_t payload[REQUEST_PAYLOAD_SIZE];

  uint16_t payloadU16(size_t offset) const {
    return static_cast<uint16_t>(payload[offset] | (payload[offset + 1] << 8));
  }
  void putPayloadU32(size_t offset, uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      payload[offset + i] = static_cast<uint8_t>(word >> (8 * i));
    }
  }
  uint32_t payloadU32(size_t offset) const {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) {
      word = (word << 8) | payload[offset + i];
    }
    return word;
  }
};
#pragma pack(pop)
static_assert(sizeof(SimRequest) == 4124);
static_assert(offsetof(SimRequest, payload) == 12);

// Location text capacity: the payload's size in UTF-16 units.
constexpr size_t LOCATION_MAX_CHARS = REQUEST_PAYLOAD_SIZE / 2;
constexpr size_t COUNTER_BLOCK_SIZE = 344;
constexpr size_t LED_CONFIG_VALUES = 20;
constexpr uint32_t BLOCK_READ_MAX_COUNT = 1024;

namespace code {
constexpr uint32_t make(uint32_t function) { return (0x12u << 16) | (3u << 14) | (function << 2); }
constexpr uint32_t READ_MAC_ADDRESS = make(0x200);
constexpr uint32_t WRITE_MAC_ADDRESS = make(0x201);
constexpr uint32_t READ_PCI_INFO = make(0x202);
constexpr uint32_t WRITE_PCI_INFO_EX = make(0x203);
constexpr uint32_t WRITE_PCI_INFO = make(0x204);
constexpr uint32_t READ_GMAC_REG = make(0x205);
constexpr uint32_t WRITE_GMAC_REG = make(0x206);
constexpr uint32_t QUERY_INFO1 = make(0x207);
constexpr uint32_t QUERY_INFO2 = make(0x208);
constexpr uint32_t QUERY_INFO3 = make(0x209);
constexpr uint32_t READ_OTHER_REG = make(0x20A);
constexpr uint32_t WRITE_OTHER_REG = make(0x20B);
constexpr uint32_t READ_CFG_REG = make(0x20C);
constexpr uint32_t WRITE_CFG_REG = make(0x20D);
constexpr uint32_t COMMAND_20E = make(0x20E);
constexpr uint32_t READ_EFUSE_PATCH = make(0x20F);
constexpr uint32_t WRITE_EFUSE_PATCH = make(0x210);
constexpr uint32_t READ_EFUSE_PATCH_ALT = make(0x211);
constexpr uint32_t WRITE_EFUSE_PATCH_ALT = make(0x212);
constexpr uint32_t READ_PACKAGE_COUNTERS = make(0x213);
constexpr uint32_t READ_BLOCK = make(0x214);
constexpr uint32_t READ_PHY_REG = make(0x215);
constexpr uint32_t WRITE_PHY_REG = make(0x216);
constexpr uint32_t DIAG_START = make(0x217);
constexpr uint32_t DIAG_END = make(0x218);
constexpr uint32_t READ_EFUSE_BYTE = make(0x219);
constexpr uint32_t ENABLE_WOL = make(0x21A);
constexpr uint32_t WRITE_LED_MODE = make(0x21B);
constexpr uint32_t SET_PHY_UTP_CHECKER = make(0x21C);
constexpr uint32_t WRITE_LED_CONFIG = make(0x21D);
constexpr uint32_t READ_LOCATION = make(0x21E);
constexpr uint32_t SET_NORMAL_MODE = make(0x21F);
constexpr uint32_t FIRST = READ_MAC_ADDRESS;
constexpr uint32_t LAST = SET_NORMAL_MODE;
constexpr int COUNT = 32;
static_assert(READ_MAC_ADDRESS == 0x12C800 && SET_NORMAL_MODE == 0x12C87C);

// Short names for people and scripts ("READ_GMAC_REG"); nullptr for an unknown code.
const char* name(uint32_t code);
// Accepts a short name, the name with the IOCTL_KORA_ prefix, or a number.
bool parse(const char* text, uint32_t& code);
} // namespace code

} // namespace qzsim
