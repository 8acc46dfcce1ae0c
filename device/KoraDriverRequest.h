// The one record of every driver control code: input and output at once.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t KORA_REQUEST_PAYLOAD_SIZE = 4112;

#pragma pack(push, 1)
struct KoraDriverRequest {
  uint32_t width;
  uint32_t address;
  uint32_t value;
  uint8_t payload[KORA_REQUEST_PAYLOAD_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(KoraDriverRequest) == 4124);

// A register request (GMAC, PHY, PCI configuration, other register): every
// byte 0 but the width 4, the register and, for a write, the value.
inline KoraDriverRequest registerRequest(uint32_t address, uint32_t value = 0) {
  KoraDriverRequest request{};
  request.width = 4;
  request.address = address;
  request.value = value;
  return request;
}

// A register read and write through `issue`, the caller's one request on its
// link (bool(uint32_t code, KoraDriverRequest&)); a read's value is written
// only when the request was served.
template <class Issue>
bool issueRegisterRead(const Issue& issue, uint32_t code, uint32_t address, uint32_t* value) {
  KoraDriverRequest request = registerRequest(address);
  if (!issue(code, request)) {
    return false;
  }
  *value = request.value;
  return true;
}

template <class Issue>
bool issueRegisterWrite(const Issue& issue, uint32_t code, uint32_t address, uint32_t value) {
  KoraDriverRequest request = registerRequest(address, value);
  return issue(code, request);
}

// The text a request's answer carries in its payload (a location): UTF-16
// code units, little-endian, up to the first zero unit.
inline std::u16string payloadUnits(const KoraDriverRequest& request) {
  std::u16string units;
  for (uint32_t i = 0; i + 1 < KORA_REQUEST_PAYLOAD_SIZE; i += 2) {
    const auto unit = static_cast<char16_t>(request.payload[i] | (request.payload[i + 1] << 8));
    if (unit == 0) {
      break;
    }
    units += unit;
  }
  return units;
}

constexpr uint32_t koraControlCode(uint32_t function) {
  return (0x12u << 16) | (3u << 14) | (function << 2);
}

constexpr uint32_t IOCTL_KORA_READ_MAC_ADDRESS = koraControlCode(0x200);
constexpr uint32_t IOCTL_KORA_WRITE_MAC_ADDRESS = koraControlCode(0x201);
constexpr uint32_t IOCTL_KORA_READ_PCI_INFO = koraControlCode(0x202);
constexpr uint32_t IOCTL_KORA_WRITE_PCI_INFO_EX = koraControlCode(0x203);
constexpr uint32_t IOCTL_KORA_WRITE_PCI_INFO = koraControlCode(0x204);
constexpr uint32_t IOCTL_KORA_READ_GMAC_REG = koraControlCode(0x205);
constexpr uint32_t IOCTL_KORA_WRITE_GMAC_REG = koraControlCode(0x206);
constexpr uint32_t IOCTL_KORA_QUERY_INFO1 = koraControlCode(0x207);
constexpr uint32_t IOCTL_KORA_QUERY_INFO2 = koraControlCode(0x208);
constexpr uint32_t IOCTL_KORA_QUERY_INFO3 = koraControlCode(0x209);
constexpr uint32_t IOCTL_KORA_READ_OTHER_REG = koraControlCode(0x20A);
constexpr uint32_t IOCTL_KORA_WRITE_OTHER_REG = koraControlCode(0x20B);
constexpr uint32_t IOCTL_KORA_READ_CFG_REG = koraControlCode(0x20C);
constexpr uint32_t IOCTL_KORA_WRITE_CFG_REG = koraControlCode(0x20D);
constexpr uint32_t IOCTL_KORA_COMMAND_20E = koraControlCode(0x20E);
constexpr uint32_t IOCTL_KORA_READ_EFUSE_PATCH = koraControlCode(0x20F);
constexpr uint32_t IOCTL_KORA_WRITE_EFUSE_PATCH = koraControlCode(0x210);
constexpr uint32_t IOCTL_KORA_READ_EFUSE_PATCH_ALT = koraControlCode(0x211);
constexpr uint32_t IOCTL_KORA_WRITE_EFUSE_PATCH_ALT = koraControlCode(0x212);
constexpr uint32_t IOCTL_KORA_READ_PACKAGE_COUNTERS = koraControlCode(0x213);
constexpr uint32_t IOCTL_KORA_READ_BLOCK = koraControlCode(0x214);
constexpr uint32_t IOCTL_KORA_READ_PHY_REG = koraControlCode(0x215);
constexpr uint32_t IOCTL_KORA_WRITE_PHY_REG = koraControlCode(0x216);
constexpr uint32_t IOCTL_KORA_DIAG_START = koraControlCode(0x217);
constexpr uint32_t IOCTL_KORA_DIAG_END = koraControlCode(0x218);
constexpr uint32_t IOCTL_KORA_READ_EFUSE_BYTE = koraControlCode(0x219);
constexpr uint32_t IOCTL_KORA_ENABLE_WOL = koraControlCode(0x21A);
constexpr uint32_t IOCTL_KORA_WRITE_LED_MODE = koraControlCode(0x21B);
constexpr uint32_t IOCTL_KORA_SET_PHY_UTP_CHECKER = koraControlCode(0x21C);
constexpr uint32_t IOCTL_KORA_WRITE_LED_CONFIG = koraControlCode(0x21D);
constexpr uint32_t IOCTL_KORA_READ_LOCATION = koraControlCode(0x21E);
constexpr uint32_t IOCTL_KORA_SET_NORMAL_MODE = koraControlCode(0x21F);

static_assert(IOCTL_KORA_READ_MAC_ADDRESS == 0x12C800);
static_assert(IOCTL_KORA_SET_NORMAL_MODE == 0x12C87C);
