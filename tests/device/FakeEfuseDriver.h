// A driver link over an in-memory eFuse image that logs every request and
// fails the ones a test names: for the request orders and the failure paths
// that are clearest without the virtual controller in between.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KoraDriverInterface.h"

namespace qztest {

// Holds a 256-byte eFuse image in which patch item n takes six bytes at itemOffset(n): the address
// as two little-endian bytes, then the value as four. Each override first appends a text entry to
// calls, even when it then fails, so a test can check both the order of requests and those that
// were refused.
class FakeEfuseDriver : public KoraDriverInterface {
public:
  // writeLedMode replaces byte 0, enableWol sets bit 0x04 of byte 7, and patch items begin at byte
  // 0x12.
  std::array<uint8_t, 256> efuse{};
  // Each entry is the method name followed by its arguments in decimal, such as "readEfusePatch 3"
  // or "writePciInfo 25237 50407".
  std::vector<std::string> calls;
  std::optional<uint8_t> failPatchReadAt;   // readEfusePatch fails from this index on
  std::optional<uint32_t> failByteReadAt;   // readEfuseByte fails at this offset
  std::optional<uint8_t> failPatchWriteAt;  // writeEfusePatch fails at this index
  // Makes writeEfusePatch, writeMacAddress, both writePciInfo overloads, writeLedMode, enableWol
  // and writeLedConfig return RESULT_ERROR without changing anything; the request is still logged.
  bool failAllWrites = false;
  bool patchWritesLost = false;             // writeEfusePatch reports success and burns nothing
  uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  // Given out by readPciInfo; neither writePciInfo overload changes them.
  uint32_t pciDevice = 0x6295, pciVendor = 0xC4E7, pciRevision = 0x01;
  // A copy of the last config that writeLedConfig accepted.
  LedConfig lastLedConfig{};
  // Address words wider than the eFuse's 16 bits, as a driver could report them.
  std::map<uint8_t, uint32_t> reportedAddress;

  // Index 0 starts at byte 18; index 38, the last that reads and writes accept, starts at 18 + 228
  // = 246 and ends at byte 251.
  static constexpr uint32_t itemOffset(uint8_t index) { return 0x12 + 6u * index; }

  // Stores only the low 16 bits of address: setItem(0, 0x12345, v) leaves 0x2345, which is why
  // reportedAddress exists.
  void setItem(uint8_t index, uint32_t address, uint32_t value) {
    const uint32_t at = itemOffset(index);
    efuse[at] = static_cast<uint8_t>(address);
    efuse[at + 1] = static_cast<uint8_t>(address >> 8);
    for (int i = 0; i < 4; ++i) {
      efuse[at + 2 + i] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  // Fills items first to last inclusive, item i with address 0x2000 + i and value 0x1000 + i;
  // useItems(0, 2) gives addresses 0x2000 to 0x2002.
  void useItems(uint8_t first, uint8_t last) {
    for (int i = first; i <= last; ++i) {
      setItem(static_cast<uint8_t>(i), 0x2000 + i, 0x1000 + i);
    }
  }
  // rfind(prefix, 0) == 0 holds only when the call starts with prefix, so "writePciInfo" counts
  // both overloads and "readEfuse" counts byte and patch reads together.
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& call : calls) {
      n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
  }

  // Offsets from 256 on fail like the one named by failByteReadAt; a failed read leaves *value
  // untouched.
  ResultCode readEfuseByte(uint32_t offset, uint32_t* value) override {
    calls.push_back("readEfuseByte " + std::to_string(offset));
    if (offset >= efuse.size() || (failByteReadAt && *failByteReadAt == offset)) {
      return RESULT_ERROR;
    }
    *value = efuse[offset];
    return RESULT_OK;
  }
  // Accepts indexes 0 to 38. The value is copied from the image in host byte order, which matches
  // setItem's little-endian bytes on a little-endian host.
  ResultCode readEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) override {
    calls.push_back("readEfusePatch " + std::to_string(index));
    if (index > 38 || (failPatchReadAt && index >= *failPatchReadAt)) {
      return RESULT_ERROR;
    }
    const uint32_t at = itemOffset(index);
    *address = efuse[at] | efuse[at + 1] << 8;
    // An entry replaces the whole 16-bit address, so a test can hand the caller a value such as
    // 0x12345 that the image could never hold.
    if (auto wide = reportedAddress.find(index); wide != reportedAddress.end()) {
      *address = wide->second;
    }
    uint32_t v = 0;
    std::memcpy(&v, &efuse[at + 2], 4);
    *value = v;
    return RESULT_OK;
  }
  // A refused write leaves the image as it was; with patchWritesLost it returns RESULT_OK yet
  // burns nothing, so a read-back shows the old item.
  ResultCode writeEfusePatch(uint8_t index, uint32_t address, uint32_t value) override {
    calls.push_back("writeEfusePatch " + std::to_string(index));
    if (failAllWrites || index > 38 || (failPatchWriteAt && *failPatchWriteAt == index)) {
      return RESULT_ERROR;
    }
    if (!patchWritesLost) {
      setItem(index, address, value);
    }
    return RESULT_OK;
  }
  // Never fails, even when failAllWrites is set.
  ResultCode readMacAddress(uint8_t out[6]) override {
    calls.push_back("readMacAddress");
    std::memcpy(out, mac, 6);
    return RESULT_OK;
  }
  ResultCode writeMacAddress(const uint8_t in[6]) override {
    calls.push_back("writeMacAddress");
    if (failAllWrites) {
      return RESULT_ERROR;
    }
    std::memcpy(mac, in, 6);
    return RESULT_OK;
  }
  ResultCode readPciInfo(uint32_t* device, uint32_t* vendor, uint32_t* revision) override {
    calls.push_back("readPciInfo");
    *device = pciDevice;
    *vendor = pciVendor;
    *revision = pciRevision;
    return RESULT_OK;
  }
  // Only logs; this overload and the three-argument one leave different entries, so a test can
  // tell which the caller chose.
  ResultCode writePciInfo(uint32_t device, uint32_t vendor) override {
    calls.push_back("writePciInfo " + std::to_string(device) + " " + std::to_string(vendor));
    return failAllWrites ? RESULT_ERROR : RESULT_OK;
  }
  ResultCode writePciInfo(uint32_t device, uint32_t vendor, uint32_t third) override {
    calls.push_back("writePciInfo " + std::to_string(device) + " " + std::to_string(vendor) + " " +
                    std::to_string(third));
    return failAllWrites ? RESULT_ERROR : RESULT_OK;
  }
  // Replaces byte 0 whole rather than merging bits into it.
  ResultCode writeLedMode(uint8_t byte0) override {
    calls.push_back("writeLedMode " + std::to_string(byte0));
    if (failAllWrites) {
      return RESULT_ERROR;
    }
    efuse[0] = byte0;
    return RESULT_OK;
  }
  // ORs bit 0x04 into byte 7, keeping the other bits; a second call changes nothing more.
  ResultCode enableWol() override {
    calls.push_back("enableWol");
    if (failAllWrites) {
      return RESULT_ERROR;
    }
    efuse[7] |= 0x04;
    return RESULT_OK;
  }
  ResultCode writeLedConfig(const LedConfig* config) override {
    calls.push_back("writeLedConfig");
    if (failAllWrites) {
      return RESULT_ERROR;
    }
    lastLedConfig = *config;
    return RESULT_OK;
  }
  // Not logged, unlike every other supported request.
  ResultCode notSupported() override { return RESULT_NOT_APPLICABLE; }

  // Nothing below is used by the eFuse, patch or LED managers.
  ResultCode open(uint8_t) override { return RESULT_ERROR; }
  // open and openFirstAvailable fail, while isOpen reports true, so the fake always counts as an
  // open link; none of these four is logged.
  ResultCode openFirstAvailable(bool) override { return RESULT_ERROR; }
  bool isOpen() override { return true; }
  void close() override {}
  // Each of these logs "unexpected <name>" and fails, so count("unexpected") shows whether a
  // manager strayed outside its requests.
  ResultCode readGMacReg(uint32_t, uint32_t*) override { return unexpected("readGMacReg"); }
  ResultCode writeGMacReg(uint32_t, uint32_t) override { return unexpected("writeGMacReg"); }
  ResultCode readCfgReg(uint32_t, uint32_t*) override { return unexpected("readCfgReg"); }
  ResultCode writeCfgReg(uint32_t, uint32_t) override { return unexpected("writeCfgReg"); }
  ResultCode readPhyReg(uint32_t, uint32_t*) override { return unexpected("readPhyReg"); }
  ResultCode writePhyReg(uint32_t, uint32_t) override { return unexpected("writePhyReg"); }
  ResultCode setPhyUtpChecker(uint8_t) override { return unexpected("setPhyUtpChecker"); }
  ResultCode readPackageCounters(PackageCounterRecord*) override { return unexpected("readPackageCounters"); }
  ResultCode initLoopback() override { return unexpected("initLoopback"); }
  ResultCode cleanLoopback() override { return unexpected("cleanLoopback"); }
  ResultCode readLocation(std::wstring&) override { return unexpected("readLocation"); }
  ResultCode setDriverNormalMode(uint32_t) override { return unexpected("setDriverNormalMode"); }
  ResultCode queryInfo1(uint32_t*, uint32_t*) override { return unexpected("queryInfo1"); }
  ResultCode queryInfo2(uint32_t*, uint32_t*) override { return unexpected("queryInfo2"); }
  ResultCode queryInfo3(uint32_t*) override { return unexpected("queryInfo3"); }

private:
  // Shared by the requests the managers under test should never make.
  ResultCode unexpected(const char* name) {
    calls.push_back(std::string("unexpected ") + name);
    return RESULT_ERROR;
  }
};

} // namespace qztest
