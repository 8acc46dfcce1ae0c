// The driver link of one controller: one open device link handle and one
// operation per control code. Each request zero-fills a record on the stack,
// sets the code's inputs, issues one DeviceIoControl with the record as input
// and output, and copies the code's outputs only when the request succeeded.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "KoraDriverInterface.h"
#include "KoraDriverRequest.h"
#include "qz/win32.h"

class KoraDriverInterface_Win : public KoraDriverInterface {
public:
  KoraDriverInterface_Win() = default;
  ~KoraDriverInterface_Win() override = default;  // the owner closes the link first
  KoraDriverInterface_Win(const KoraDriverInterface_Win&) = delete;
  KoraDriverInterface_Win& operator=(const KoraDriverInterface_Win&) = delete;

  ResultCode open(uint8_t linkIndex) override;
  ResultCode openFirstAvailable(bool scanAll) override;
  bool isOpen() override;
  void close() override;
  ResultCode readGMacReg(uint32_t reg, uint32_t* value) override;
  ResultCode writeGMacReg(uint32_t reg, uint32_t value) override;
  ResultCode readCfgReg(uint32_t offset, uint32_t* value) override;
  ResultCode writeCfgReg(uint32_t offset, uint32_t value) override;
  ResultCode readPhyReg(uint32_t reg, uint32_t* value) override;
  ResultCode writePhyReg(uint32_t reg, uint32_t value) override;
  ResultCode readEfuseByte(uint32_t offset, uint32_t* value) override;
  ResultCode readEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) override;
  ResultCode writeEfusePatch(uint8_t index, uint32_t address, uint32_t value) override;
  ResultCode readMacAddress(uint8_t mac[6]) override;
  ResultCode writeMacAddress(const uint8_t mac[6]) override;
  ResultCode readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId, uint32_t* revisionId) override;
  ResultCode writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId) override;
  ResultCode writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId, uint32_t third) override;
  ResultCode writeLedMode(uint8_t byte0) override;
  ResultCode enableWol() override;
  ResultCode setPhyUtpChecker(uint8_t on) override;
  ResultCode readPackageCounters(PackageCounterRecord* record) override;
  ResultCode initLoopback() override;
  ResultCode cleanLoopback() override;
  ResultCode writeLedConfig(const LedConfig* config) override;
  ResultCode notSupported() override;
  ResultCode readLocation(std::wstring& text) override;
  ResultCode setDriverNormalMode(uint32_t on) override;
  ResultCode queryInfo1(uint32_t* first, uint32_t* second) override;
  ResultCode queryInfo2(uint32_t* first, uint32_t* second) override;
  ResultCode queryInfo3(uint32_t* first) override;

  // The link names, "\\.\KoraGmac" or "\\.\qz6295_" + decimal index.
  static std::wstring primaryLinkName(uint32_t linkIndex);
  static std::wstring alternativeLinkName(uint32_t linkIndex);
  static constexpr uint32_t LINK_INDEX_COUNT = 20;

private:
  static HANDLE openLink(const std::wstring& name);
  // One request on the record; true when the driver served it.
  bool issue(uint32_t controlCode, KoraDriverRequest& request);
  ResultCode readRegister(uint32_t controlCode, uint32_t address, uint32_t* value);
  ResultCode writeRegister(uint32_t controlCode, uint32_t address, uint32_t value);
  ResultCode command(uint32_t controlCode);

  // Atomic, so a restart closing the link in one thread while another issues a
  // request is no data race: the request runs on the old handle (and fails once
  // it is closed) or on none; close closes the handle once.
  std::atomic<HANDLE> m_hDevice{INVALID_HANDLE_VALUE};
};
