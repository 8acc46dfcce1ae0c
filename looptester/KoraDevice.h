// The device operations Loopwarden knows, in a fixed order, each with a
// neutral default; KoraDeviceWin gives them meaning over the driver link.
#pragma once
#include <cstdint>

namespace loopwarden {

// Base of the device interface. Each operation reports false, or 0 for dumpRegisters, until a
// subclass overrides it, and isDeviceOpen is false, so a bare object acts as a device that is
// never open. Only openDevice and closeDevice succeed by default. The protected constructor allows
// creation only through subclasses.
class KoraDevice {
public:
  virtual ~KoraDevice() = default;

  virtual bool openDevice() { return true; }
  virtual void closeDevice() {}
  virtual bool isDeviceOpen() { return false; }
  // KoraDeviceWin rejects counts above 1024 and copies count + 4 words into the last argument, so
  // that buffer must hold that many.
  virtual bool ioctlReadBlock(uint32_t, uint32_t, uint16_t, uint16_t, uint32_t*) { return false; }
  virtual bool ioctlReadGmacReg(uint32_t, uint32_t*) { return false; }
  virtual bool ioctlWriteGmacReg(uint32_t, uint32_t) { return false; }
  virtual bool ioctlReadOtherReg(uint32_t, uint32_t*) { return false; }
  virtual bool ioctlWriteOtherReg(uint32_t, uint32_t) { return false; }
  virtual bool ioctlReadPciCfg(uint32_t, uint32_t*) { return false; }
  virtual bool ioctlWritePciCfg(uint32_t, uint32_t) { return false; }
  virtual bool ioctlQueryInfo1(uint32_t*, uint32_t*) { return false; }
  virtual bool ioctlQueryInfo2(uint32_t*, uint32_t*) { return false; }
  virtual bool ioctlQueryInfo3(uint32_t*) { return false; }
  virtual bool ioctlReadPciInfo(uint32_t*, uint32_t*, uint32_t*) { return false; }
  virtual bool ioctlWritePciInfo3(uint32_t, uint32_t, uint32_t) { return false; }
  virtual bool ioctlWritePciInfo(uint32_t, uint32_t) { return false; }
  virtual bool ioctlReadMacAddr(uint8_t*, int) { return false; }
  virtual bool ioctlWriteMacAddr(const uint8_t*, int) { return false; }
  virtual bool ioctlCommand20E() { return false; }
  // In KoraDeviceWin an index of 0xFF selects a separate driver request, and the address is both
  // sent and read back.
  virtual bool ioctlReadEfusePatch(uint8_t, uint32_t*, uint32_t*) { return false; }
  virtual bool ioctlWriteEfusePatch(uint8_t, uint32_t, uint32_t) { return false; }
  virtual bool ioctlReadPhyReg(uint32_t, uint32_t*) { return false; }
  virtual bool ioctlWritePhyReg(uint32_t, uint32_t) { return false; }
  virtual bool ioctlReadEfuseByte(uint32_t, uint32_t*) { return false; }
  virtual bool ioctlEnableWol() { return false; }
  virtual bool ioctlWriteLedMode(uint32_t) { return false; }
  virtual bool runLoopbackTest(uint32_t) { return false; }
  virtual bool ioctlDiagStart(int) { return false; }
  virtual bool ioctlDiagEnd(int) { return false; }
  // KoraDeviceWin also returns 0, whatever its reads gave.
  virtual int dumpRegisters() { return 0; }

protected:
  KoraDevice() = default;
};

} // namespace loopwarden
