/*
 * Implements the device operations over a handle to DEVICE_LINK opened with CreateFileW. Each
 * operation fills a KoraDriverRequest and passes it to DeviceIoControl as both the input and the
 * output buffer, then reads its results from the same record. request does nothing and reports
 * false while the handle is closed. The object also owns the test's transmit and receive memory,
 * which runLoopbackTest allocates and frees and the destructor frees again.
 */
#include "KoraDeviceWin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "ConsoleOutput.h"
#include "FrameExchange.h"
#include "KoraDriverRequest.h"
#include "LoopwardenRegisters.h"
#include "ProgramState.h"
#include "qz/platform.h"
#include "qz/systemerror.h"

namespace loopwarden {
namespace {

constexpr uint32_t READ_BLOCK_MAX_COUNT = 1024;

// Heap record zeroed with memset, so every byte sent to the driver starts at zero.
KoraDriverRequest* newRecord() {
  auto* record = new KoraDriverRequest;
  std::memset(record, 0, sizeof(*record));
  return record;
}

} // namespace

KoraDeviceWin::KoraDeviceWin() = default;

KoraDeviceWin::~KoraDeviceWin() { freeTestMemory(); }

// The same record is both input and output, so the driver's output fields overwrite the values
// that were sent.
bool KoraDeviceWin::request(uint32_t code, KoraDriverRequest& record) {
  if (!isDeviceOpen()) {
    return false;
  }
  DWORD returned = 0;
  return DeviceIoControl(m_handle, code, &record, sizeof(record), &record, sizeof(record), &returned, nullptr) != FALSE;
}

bool KoraDeviceWin::readRegister(uint32_t code, uint32_t reg, uint32_t* value) {
  // Reads and writes share issueRegisterRead and issueRegisterWrite, with request as the
  // transport.
  return issueRegisterRead([this](uint32_t c, KoraDriverRequest& r) { return request(c, r); }, code, reg, value);
}

bool KoraDeviceWin::writeRegister(uint32_t code, uint32_t reg, uint32_t value) {
  return issueRegisterWrite([this](uint32_t c, KoraDriverRequest& r) { return request(c, r); }, code, reg, value);
}

bool KoraDeviceWin::openDevice() {
  // An open handle is closed first, so a second open never leaves the first one open.
  if (isDeviceOpen()) {
    closeDevice();
  }
  m_handle = CreateFileW(DEVICE_LINK, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (m_handle != INVALID_HANDLE_VALUE) {
    return true;
  }
  const DWORD code = GetLastError();
  printLine("cannot open device, error=%lu, \n", static_cast<unsigned long>(code));
  // The system's text keeps its own line end, as the tester always printed it.
  qz::printConsole(L"Errno %d: %ls\n", static_cast<int>(code), qz::systemMessage(code).c_str());
  return false;
}

void KoraDeviceWin::closeDevice() {
  if (isDeviceOpen()) {
    CloseHandle(m_handle);
  }
  // Set even when the handle was already closed, so the object always ends up closed.
  m_handle = INVALID_HANDLE_VALUE;
}

bool KoraDeviceWin::isDeviceOpen() { return m_handle != INVALID_HANDLE_VALUE; }

bool KoraDeviceWin::ioctlReadBlock(uint32_t a, uint32_t b, uint16_t c, uint16_t count, uint32_t* out) {
  // count also bounds the copy below; when it is over 1024, no request is made.
  if (count > READ_BLOCK_MAX_COUNT) {
    return false;
  }
  KoraDriverRequest* record = newRecord();
  record->address = a;
  record->value = b;
  // The 16-bit c and count fill the payload's first four bytes, in host byte order.
  std::memcpy(record->payload, &c, sizeof(c));
  std::memcpy(record->payload + 2, &count, sizeof(count));
  const bool ok = request(IOCTL_KORA_READ_BLOCK, *record);
  if (ok) {
    // count + 4 words are copied from the payload. Example: count 10 copies 14 words, 56 bytes, so
    // out must hold that many.
    std::memcpy(out, record->payload, (count + 4u) * sizeof(uint32_t));
  }
  delete record;
  return ok;
}

bool KoraDeviceWin::ioctlReadGmacReg(uint32_t reg, uint32_t* value) { return readRegister(IOCTL_KORA_READ_GMAC_REG, reg, value); }

bool KoraDeviceWin::ioctlWriteGmacReg(uint32_t reg, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_GMAC_REG, reg, value);
}

bool KoraDeviceWin::ioctlReadOtherReg(uint32_t reg, uint32_t* value) { return readRegister(IOCTL_KORA_READ_OTHER_REG, reg, value); }

bool KoraDeviceWin::ioctlWriteOtherReg(uint32_t reg, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_OTHER_REG, reg, value);
}

bool KoraDeviceWin::ioctlReadPciCfg(uint32_t offset, uint32_t* value) { return readRegister(IOCTL_KORA_READ_CFG_REG, offset, value); }

bool KoraDeviceWin::ioctlWritePciCfg(uint32_t offset, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_CFG_REG, offset, value);
}

bool KoraDeviceWin::ioctlQueryInfo1(uint32_t* first, uint32_t* second) {
  KoraDriverRequest record{};
  // A value-initialised record is sent; the results are read from value and width.
  if (!request(IOCTL_KORA_QUERY_INFO1, record)) {
    return false;
  }
  *first = record.value;
  *second = record.width;
  return true;
}

bool KoraDeviceWin::ioctlQueryInfo2(uint32_t* first, uint32_t* second) {
  KoraDriverRequest record{};
  if (!request(IOCTL_KORA_QUERY_INFO2, record)) {
    return false;
  }
  *first = record.value;
  *second = record.width;
  return true;
}

bool KoraDeviceWin::ioctlQueryInfo3(uint32_t* first) {
  KoraDriverRequest record{};
  if (!request(IOCTL_KORA_QUERY_INFO3, record)) {
    return false;
  }
  *first = record.value;
  return true;
}

bool KoraDeviceWin::ioctlReadPciInfo(uint32_t* a, uint32_t* b, uint32_t* c) {
  KoraDriverRequest record{};
  if (!request(IOCTL_KORA_READ_PCI_INFO, record)) {
    return false;
  }
  *a = record.value;
  *b = record.address;
  *c = record.width;
  return true;
}

bool KoraDeviceWin::ioctlWritePciInfo3(uint32_t a, uint32_t b, uint32_t c) {
  KoraDriverRequest record{};
  record.value = a;
  record.address = b;
  record.width = c;
  return request(IOCTL_KORA_WRITE_PCI_INFO_EX, record);
}

bool KoraDeviceWin::ioctlWritePciInfo(uint32_t a, uint32_t b) {
  KoraDriverRequest record{};
  record.value = a;
  record.address = b;
  return request(IOCTL_KORA_WRITE_PCI_INFO, record);
}

bool KoraDeviceWin::ioctlReadMacAddr(uint8_t* out, int n) {
  KoraDriverRequest record{};
  if (!request(IOCTL_KORA_READ_MAC_ADDRESS, record)) {
    return false;
  }
  if (n > 0) {
    // At most the payload size is copied, whatever n asks. When n is zero or less nothing is
    // copied, but the request still counts as success.
    std::memcpy(out, record.payload, std::min<size_t>(static_cast<size_t>(n), KORA_REQUEST_PAYLOAD_SIZE));
  }
  return true;
}

bool KoraDeviceWin::ioctlWriteMacAddr(const uint8_t* in, int n) {
  KoraDriverRequest record{};
  if (n > 0) {
    std::memcpy(record.payload, in, std::min<size_t>(static_cast<size_t>(n), KORA_REQUEST_PAYLOAD_SIZE));
  }
  return request(IOCTL_KORA_WRITE_MAC_ADDRESS, record);
}

bool KoraDeviceWin::ioctlCommand20E() {
  KoraDriverRequest record{};
  return request(IOCTL_KORA_COMMAND_20E, record);
}

bool KoraDeviceWin::ioctlReadEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) {
  KoraDriverRequest record{};
  record.payload[0] = index;
  record.address = *address;
  // Index 0xFF selects a separate request code; the address goes in and comes back updated.
  if (!request(index == 0xFF ? IOCTL_KORA_READ_EFUSE_PATCH_ALT : IOCTL_KORA_READ_EFUSE_PATCH, record)) {
    return false;
  }
  *address = record.address;
  *value = record.value;
  return true;
}

bool KoraDeviceWin::ioctlWriteEfusePatch(uint8_t index, uint32_t address, uint32_t value) {
  KoraDriverRequest record{};
  record.payload[0] = index;
  record.address = address;
  record.value = value;
  return request(index == 0xFF ? IOCTL_KORA_WRITE_EFUSE_PATCH_ALT : IOCTL_KORA_WRITE_EFUSE_PATCH, record);
}

bool KoraDeviceWin::ioctlReadPhyReg(uint32_t reg, uint32_t* value) { return readRegister(IOCTL_KORA_READ_PHY_REG, reg, value); }

bool KoraDeviceWin::ioctlWritePhyReg(uint32_t reg, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_PHY_REG, reg, value);
}

bool KoraDeviceWin::ioctlReadEfuseByte(uint32_t offset, uint32_t* value) {
  KoraDriverRequest record{};
  record.address = offset;
  if (!request(IOCTL_KORA_READ_EFUSE_BYTE, record)) {
    return false;
  }
  *value = record.value;
  return true;
}

bool KoraDeviceWin::ioctlEnableWol() {
  KoraDriverRequest record{};
  return request(IOCTL_KORA_ENABLE_WOL, record);
}

bool KoraDeviceWin::ioctlWriteLedMode(uint32_t mode) {
  KoraDriverRequest record{};
  record.value = mode;
  return request(IOCTL_KORA_WRITE_LED_MODE, record);
}

bool KoraDeviceWin::ioctlDiagStart(int) {
  KoraDriverRequest record{};
  return request(IOCTL_KORA_DIAG_START, record);
}

bool KoraDeviceWin::ioctlDiagEnd(int) {
  KoraDriverRequest record{};
  return request(IOCTL_KORA_DIAG_END, record);
}

bool KoraDeviceWin::ioctlReadLocation(std::wstring& text) {
  KoraDriverRequest* record = newRecord();
  const bool ok = request(IOCTL_KORA_READ_LOCATION, *record);
  if (ok) {
    text = qz::fromUtf16(payloadUnits(*record));
  }
  delete record;
  return ok;
}

int KoraDeviceWin::dumpRegisters() {
  uint32_t value = 0;
  printLine("\n");
  Sleep(10);
  // Each extended PHY register is selected through the address register and then read through the
  // data register. A failed select is reported, but the read still runs.
  for (uint32_t ext : {PHY_EXT_SLEEP, PHY_EXT_LOOPBACK}) {
    if (!ioctlWritePhyReg(PHY_REG_EXT_ADDRESS, ext)) {
      printLine("Write PHY reg failed.\n");
    }
    Sleep(1);
    if (ioctlReadPhyReg(PHY_REG_EXT_DATA, &value)) {
      printLine("Read PHY EXT reg 0x%02X=%X\n", ext, value);
    } else {
      printLine("Read PHY reg failed.\n");
    }
    Sleep(1);
  }
  for (uint32_t reg : {PHY_REG_CONTROL, PHY_REG_STATUS}) {
    if (ioctlReadPhyReg(reg, &value)) {
      printLine("Read PHY reg 0x%02X=%X\n", reg, value);
    } else {
      printLine("Read PHY reg failed.\n");
    }
    Sleep(1);
  }
  const auto dumpGmac = [&](uint32_t reg) {
    if (ioctlReadGmacReg(reg, &value)) {
      printLine("Read GMAC reg 0x%X=%X\n", reg, value);
    } else {
      printLine("Read GMAC reg failed.\n");
    }
  };
  dumpGmac(GMAC_REG_LINK_STATUS);
  Sleep(1);
  dumpGmac(GMAC_REG_DEVICE_STABILITY);
  // Always 0: failures are printed, not returned.
  return 0;
}

bool KoraDeviceWin::allocateTestMemory() {
  // Zeroed by calloc, with the transmit position at the start of the area.
  m_appAdapter.transmitMemory = static_cast<uint8_t*>(std::calloc(TRANSMIT_MEMORY_SIZE, 1));
  if (m_appAdapter.transmitMemory == nullptr) {
    printRed("alloc dma-memory(%uKB) failed\n", TRANSMIT_MEMORY_SIZE / 1024);
    return false;
  }
  m_appAdapter.transmitPosition = m_appAdapter.transmitMemory;
  m_receiveMemory = static_cast<uint8_t*>(std::calloc(RECEIVE_MEMORY_SIZE, 1));
  // On this failure the transmit area stays allocated until freeTestMemory runs.
  if (m_receiveMemory == nullptr) {
    printRed("alloc dma-memory(%uKB) failed\n", RECEIVE_MEMORY_SIZE / 1024);
    return false;
  }
  m_receiveMemorySize = RECEIVE_MEMORY_SIZE;
  return true;
}

void KoraDeviceWin::freeTestMemory() {
  // free ignores null, and every pointer is cleared afterwards, so a second call, or a call on an
  // object that never allocated, does nothing.
  std::free(m_appAdapter.transmitMemory);
  m_appAdapter.transmitMemory = nullptr;
  m_appAdapter.transmitPosition = nullptr;
  std::free(m_receiveMemory);
  m_receiveMemory = nullptr;
  m_receiveMemorySize = 0;
}

bool KoraDeviceWin::runLoopbackTest(uint32_t selector) {
  // Earlier memory is freed and the adapter record reset, so each run starts from zeroed state.
  freeTestMemory();
  m_appAdapter = AppAdapter{};
  printLevel1("4.Check device");
  if (!allocateTestMemory()) {
    printLevel1(", failed.\n");
    printRed("\nFailed to allocate APP memory... \n");
    freeTestMemory();
    return false;
  }
  bool result = false;
  if (findTestAdapter(pAppAdapter) != 0) {
    printYellow("\nFailed to determine which adapter to test... \n");
  } else {
    // Odd device IDs get capability 16 and even ones get 32.
    m_appAdapter.capabilityFlags = (m_appAdapter.deviceId & 1) != 0 ? 16 : 32;
    // A nonzero result from handleHwParameters means failure.
    if (handleHwParameters(pAppAdapter)) {
      printYellow("\nAPP failed to handle HW parameters...");
    } else {
      printLevel1(", done.\n");
      m_appAdapter.selector = selector;
      result = runSelectedTest(*this, pAppAdapter) == 0;
    }
  }
  // The test memory is freed on every path once allocation has succeeded, pass or fail.
  freeTestMemory();
  if (!result) {
    printLevel1(", failed.\n");
  }
  return result;
}

} // namespace loopwarden
