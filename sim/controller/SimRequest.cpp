/*
 * Converts control codes to their short names and back, accepting a short name, an
 * IOCTL_KORA_-prefixed name or a number.
 */
#include "SimRequest.h"

#include <cstring>
#include <string>

#include "SimText.h"

namespace qzsim::code {

namespace {
// Names are ordered by function number 0x200 to 0x21F, so index (code - FIRST) / 4 finds the name;
// 0x12C814 gives index 5, READ_GMAC_REG.
const char* const kNames[COUNT] = {
    "READ_MAC_ADDRESS",     "WRITE_MAC_ADDRESS",     "READ_PCI_INFO",          "WRITE_PCI_INFO_EX",
    "WRITE_PCI_INFO",       "READ_GMAC_REG",         "WRITE_GMAC_REG",         "QUERY_INFO1",
    "QUERY_INFO2",          "QUERY_INFO3",           "READ_OTHER_REG",         "WRITE_OTHER_REG",
    "READ_CFG_REG",         "WRITE_CFG_REG",         "COMMAND_20E",            "READ_EFUSE_PATCH",
    "WRITE_EFUSE_PATCH",    "READ_EFUSE_PATCH_ALT",  "WRITE_EFUSE_PATCH_ALT",  "READ_PACKAGE_COUNTERS",
    "READ_BLOCK",           "READ_PHY_REG",          "WRITE_PHY_REG",          "DIAG_START",
    "DIAG_END",             "READ_EFUSE_BYTE",       "ENABLE_WOL",             "WRITE_LED_MODE",
    "SET_PHY_UTP_CHECKER",  "WRITE_LED_CONFIG",      "READ_LOCATION",          "SET_NORMAL_MODE",
};
} // namespace

const char* name(uint32_t code) {
  // Codes in range that are not multiples of 4 belong to no function and yield nullptr.
  if (code < FIRST || code > LAST || (code & 3) != 0) {
    return nullptr;
  }
  return kNames[(code - FIRST) / 4];
}

bool parse(const char* text, uint32_t& code) {
  std::string upper;
  for (const char* p = text; *p != '\0'; ++p) {
    // Only ASCII a to z are upper-cased, so name matching ignores their case.
    upper += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
  }
  if (upper.rfind("IOCTL_KORA_", 0) == 0) {
    // 11 is the length of the prefix.
    upper.erase(0, 11);
  }
  for (int i = 0; i < COUNT; ++i) {
    if (upper == kNames[i]) {
      code = FIRST + 4u * static_cast<uint32_t>(i);
      return true;
    }
  }
  uint64_t number = 0;
  // The number is parsed from the original text and accepted only if it is one of the 32 codes.
  if (parseNumber(text, number) && number <= 0xFFFFFFFFu && name(static_cast<uint32_t>(number)) != nullptr) {
    code = static_cast<uint32_t>(number);
    return true;
  }
  return false;
}

} // namespace qzsim::code
