// Loopwarden's device over the driver's first device link: one operation per
// driver control code, plus the state of one loopback test.
#pragma once
#include <cstdint>
#include <string>

#include "KoraDevice.h"
#include "LoopwardenTypes.h"
#include "qz/win32.h"

struct KoraDriverRequest;

namespace loopwarden {

class KoraDeviceWin : public KoraDevice {
public:
  // The driver's first device link, the only one Loopwarden opens.
  static constexpr wchar_t DEVICE_LINK[] = L"\\\\.\\KoraGmac0";

  KoraDeviceWin();
  ~KoraDeviceWin() override;
  KoraDeviceWin(const KoraDeviceWin&) = delete;
  KoraDeviceWin& operator=(const KoraDeviceWin&) = delete;

  bool openDevice() override;
  void closeDevice() override;
  bool isDeviceOpen() override;
  bool ioctlReadBlock(uint32_t a, uint32_t b, uint16_t c, uint16_t count, uint32_t* out) override;
  bool ioctlReadGmacReg(uint32_t reg, uint32_t* value) override;
  bool ioctlWriteGmacReg(uint32_t reg, uint32_t value) override;
  bool ioctlReadOtherReg(uint32_t reg, uint32_t* value) override;
  bool ioctlWriteOtherReg(uint32_t reg, uint32_t value) override;
  bool ioctlReadPciCfg(uint32_t offset, uint32_t* value) override;
  bool ioctlWritePciCfg(uint32_t offset, uint32_t value) override;
  bool ioctlQueryInfo1(uint32_t* first, uint32_t* second) override;
  bool ioctlQueryInfo2(uint32_t* first, uint32_t* second) override;
  bool ioctlQueryInfo3(uint32_t* first) override;
  bool ioctlReadPciInfo(uint32_t* a, uint32_t* b, uint32_t* c) override;
  bool ioctlWritePciInfo3(uint32_t a, uint32_t b, uint32_t c) override;
  bool ioctlWritePciInfo(uint32_t a, uint32_t b) override;
  bool ioctlReadMacAddr(uint8_t* out, int n) override;
  bool ioctlWriteMacAddr(const uint8_t* in, int n) override;
  bool ioctlCommand20E() override;
  bool ioctlReadEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) override;
  bool ioctlWriteEfusePatch(uint8_t index, uint32_t address, uint32_t value) override;
  bool ioctlReadPhyReg(uint32_t reg, uint32_t* value) override;
  bool ioctlWritePhyReg(uint32_t reg, uint32_t value) override;
  bool ioctlReadEfuseByte(uint32_t offset, uint32_t* value) override;
  bool ioctlEnableWol() override;
  bool ioctlWriteLedMode(uint32_t mode) override;
  bool runLoopbackTest(uint32_t selector) override;
  bool ioctlDiagStart(int unused) override;
  bool ioctlDiagEnd(int unused) override;
  int dumpRegisters() override;

  // The PCI location text the driver gives for its controller ("PCI bus 3,
  // device 0, function 0"): it names the controller's test lock.
  bool ioctlReadLocation(std::wstring& text);

  // The driver parameter layer (see NicParameters.cpp).
  HwParameters* diagStart(uint16_t deviceId, uint16_t mode);
  bool handleHwParameters(AppAdapter* context);
  int getMacAddr(AppAdapter* context);
  bool configPhyLoopback(uint8_t linkCode);
  int initPhyTestParas(HwParameters* record);

  AppAdapter* pAppAdapter = &m_appAdapter;
  HwParameters& hwParameters() { return m_hwParameters; }
  // The record while a test uses it, else null.
  HwParameters* parameterPointer() const { return m_parameters; }
  void setParameterPointer(HwParameters* record) { m_parameters = record; }
  uint8_t* receiveMemory() const { return m_receiveMemory; }

private:
  // One request on the link; false without a request when no link is open.
  bool request(uint32_t code, KoraDriverRequest& record);
  // A register request of the code's kind; value is written only on success.
  bool readRegister(uint32_t code, uint32_t reg, uint32_t* value);
  bool writeRegister(uint32_t code, uint32_t reg, uint32_t value);
  bool allocateTestMemory();
  void freeTestMemory();

  HANDLE m_handle = INVALID_HANDLE_VALUE;
  AppAdapter m_appAdapter{};
  HwParameters m_hwParameters{};
  HwParameters* m_parameters = nullptr;
  uint8_t* m_receiveMemory = nullptr;
  uint32_t m_receiveMemorySize = 0;
};

} // namespace loopwarden
