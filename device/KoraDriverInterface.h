// Abstract driver link: one operation per control code, in this order.
#pragma once
#include <cstdint>
#include <string>

#include "KoraTypes.h"
#include "ResultCode.h"

// Every operation is pure virtual. KoraDriverInterface_Win implements each one, and
// KoraDeviceInterface holds that concrete type.
class KoraDriverInterface {
public:
  // Virtual, so deleting through this base type runs the derived destructor.
  virtual ~KoraDriverInterface() = default;
  virtual ResultCode open(uint8_t linkIndex) = 0;
  // In KoraDriverInterface_Win, false tries only link index 0, and true tries all 20 indexes under
  // both name forms.
  virtual ResultCode openFirstAvailable(bool scanAll) = 0;
  virtual bool isOpen() = 0;
  virtual void close() = 0;
  virtual ResultCode readGMacReg(uint32_t reg, uint32_t* value) = 0;
  virtual ResultCode writeGMacReg(uint32_t reg, uint32_t value) = 0;
  virtual ResultCode readCfgReg(uint32_t offset, uint32_t* value) = 0;
  virtual ResultCode writeCfgReg(uint32_t offset, uint32_t value) = 0;
  virtual ResultCode readPhyReg(uint32_t reg, uint32_t* value) = 0;
  virtual ResultCode writePhyReg(uint32_t reg, uint32_t value) = 0;
  virtual ResultCode readEfuseByte(uint32_t offset, uint32_t* value) = 0;
  // In KoraDriverInterface_Win, index 0xFF selects a separate control code, and address is both
  // input and output.
  virtual ResultCode readEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) = 0;
  virtual ResultCode writeEfusePatch(uint8_t index, uint32_t address, uint32_t value) = 0;
  virtual ResultCode readMacAddress(uint8_t mac[6]) = 0;
  virtual ResultCode writeMacAddress(const uint8_t mac[6]) = 0;
  virtual ResultCode readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId, uint32_t* revisionId) = 0;
  virtual ResultCode writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId) = 0;
  // This three-value form is a separate request from the two-value form, not a wrapper of it.
  virtual ResultCode writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId, uint32_t third) = 0;
  virtual ResultCode writeLedMode(uint8_t byte0) = 0;
  virtual ResultCode enableWol() = 0;
  virtual ResultCode setPhyUtpChecker(uint8_t on) = 0;
  virtual ResultCode readPackageCounters(PackageCounterRecord* record) = 0;
  virtual ResultCode initLoopback() = 0;
  virtual ResultCode cleanLoopback() = 0;
  virtual ResultCode writeLedConfig(const LedConfig* config) = 0;
  // Answers RESULT_NOT_APPLICABLE in KoraDriverInterface_Win without sending any request.
  virtual ResultCode notSupported() = 0;
  // KoraDeviceInterface uses this answer to tell which link serves its controller.
  virtual ResultCode readLocation(std::wstring& text) = 0;
  virtual ResultCode setDriverNormalMode(uint32_t on) = 0;
  virtual ResultCode queryInfo1(uint32_t* first, uint32_t* second) = 0;
  virtual ResultCode queryInfo2(uint32_t* first, uint32_t* second) = 0;
  virtual ResultCode queryInfo3(uint32_t* first) = 0;
};
