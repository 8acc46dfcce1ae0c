/*
 * Implements the driver link over Windows device handles: a link is opened by name with
 * CreateFileW, and each operation fills one KoraDriverRequest and sends it with DeviceIoControl on
 * the stored handle. Register operations build their record with registerRequest and go through
 * issueRegisterRead or issueRegisterWrite. Commands with no inputs go through command, and the
 * rest fill fields or payload by hand. Every ResultCode returned is RESULT_OK or RESULT_ERROR,
 * except notSupported's. The only state is the atomic handle, which the two open methods set and
 * close swaps out.
 */
#include "KoraDriverInterface_Win.h"
#include "KoraUtility.h"
#include "qz/platform.h"

#include <cstring>

namespace {

constexpr size_t MAC_LENGTH = 6;
// These checks keep the copies in readPackageCounters and writeLedConfig inside the payload: a
// larger record type fails to compile instead of overrunning the request.
static_assert(sizeof(PackageCounterRecord) <= KORA_REQUEST_PAYLOAD_SIZE);
static_assert(sizeof(LedConfig) <= KORA_REQUEST_PAYLOAD_SIZE);

// The whole record is cleared, payload included, so every field a code does not set reaches the
// driver as zero.
void zeroFill(KoraDriverRequest& request) { std::memset(&request, 0, sizeof request); }

} // namespace

std::wstring KoraDriverInterface_Win::primaryLinkName(uint32_t linkIndex) {
  return L"\\\\.\\KoraGmac" + std::to_wstring(linkIndex);
}

std::wstring KoraDriverInterface_Win::alternativeLinkName(uint32_t linkIndex) {
  return L"\\\\.\\qz6295_" + std::to_wstring(linkIndex);
}

HANDLE KoraDriverInterface_Win::openLink(const std::wstring& name) {
  // Requests read and write access with read and write sharing; OPEN_EXISTING makes a missing link
  // fail with INVALID_HANDLE_VALUE rather than create anything.
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

ResultCode KoraDriverInterface_Win::open(uint8_t linkIndex) {
  const HANDLE handle = openLink(primaryLinkName(linkIndex));
  // The handle is stored even when invalid, so a failed open leaves isOpen false. Only the primary
  // name is tried here.
  m_hDevice = handle;
  return handle == INVALID_HANDLE_VALUE ? RESULT_ERROR : RESULT_OK;
}

ResultCode KoraDriverInterface_Win::openFirstAvailable(bool scanAll) {
  // false tries index 0 only, and true tries 0 to 19, each first by its primary name and then by
  // its alternative name. For example, if \\.\KoraGmac0 and \\.\qz6295_0 both fail and
  // \\.\KoraGmac1 opens, the index 1 handle is kept.
  const uint32_t last = scanAll ? LINK_INDEX_COUNT : 1;
  for (uint32_t n = 0; n < last; ++n) {
    HANDLE handle = openLink(primaryLinkName(n));
    if (handle == INVALID_HANDLE_VALUE) {
      handle = openLink(alternativeLinkName(n));
    }
    // Stored on every pass, so after a full failure the member holds INVALID_HANDLE_VALUE.
    m_hDevice = handle;
    if (handle != INVALID_HANDLE_VALUE) {
      return RESULT_OK;
    }
  }
  return RESULT_ERROR;
}

bool KoraDriverInterface_Win::isOpen() {
  const HANDLE handle = m_hDevice.load();
  // Both null and INVALID_HANDLE_VALUE count as closed.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void KoraDriverInterface_Win::close() {
  if (isOpen()) {
    // The exchange lets only one caller take a real handle out and close it; a racing caller gets
    // INVALID_HANDLE_VALUE and skips CloseHandle.
    const HANDLE handle = m_hDevice.exchange(INVALID_HANDLE_VALUE);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
    }
  }
}

bool KoraDriverInterface_Win::issue(uint32_t controlCode, KoraDriverRequest& request) {
  DWORD returned = 0;
  // The one record serves as both input and output buffer, with its full size in both directions;
  // the handle is read from the atomic at the call.
  return DeviceIoControl(m_hDevice, controlCode, &request, sizeof request, &request, sizeof request, &returned,
                         nullptr) != FALSE;
}

ResultCode KoraDriverInterface_Win::readRegister(uint32_t controlCode, uint32_t address, uint32_t* value) {
  // The lambda gives issueRegisterRead the bool(code, request) form it calls; *value is written
  // only when the request succeeds.
  const auto link = [this](uint32_t code, KoraDriverRequest& request) { return issue(code, request); };
  return issueRegisterRead(link, controlCode, address, value) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::writeRegister(uint32_t controlCode, uint32_t address, uint32_t value) {
  const auto link = [this](uint32_t code, KoraDriverRequest& request) { return issue(code, request); };
  return issueRegisterWrite(link, controlCode, address, value) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::command(uint32_t controlCode) {
  // A zeroed record with no inputs whose answer is discarded; enableWol, initLoopback and
  // cleanLoopback go through here.
  KoraDriverRequest request;
  zeroFill(request);
  return issue(controlCode, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::readGMacReg(uint32_t reg, uint32_t* value) {
  return readRegister(IOCTL_KORA_READ_GMAC_REG, reg, value);
}

ResultCode KoraDriverInterface_Win::writeGMacReg(uint32_t reg, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_GMAC_REG, reg, value);
}

ResultCode KoraDriverInterface_Win::readCfgReg(uint32_t offset, uint32_t* value) {
  return readRegister(IOCTL_KORA_READ_CFG_REG, offset, value);
}

ResultCode KoraDriverInterface_Win::writeCfgReg(uint32_t offset, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_CFG_REG, offset, value);
}

ResultCode KoraDriverInterface_Win::readPhyReg(uint32_t reg, uint32_t* value) {
  return readRegister(IOCTL_KORA_READ_PHY_REG, reg, value);
}

ResultCode KoraDriverInterface_Win::writePhyReg(uint32_t reg, uint32_t value) {
  return writeRegister(IOCTL_KORA_WRITE_PHY_REG, reg, value);
}

ResultCode KoraDriverInterface_Win::readEfuseByte(uint32_t offset, uint32_t* value) {
  return readRegister(IOCTL_KORA_READ_EFUSE_BYTE, offset, value);
}

ResultCode KoraDriverInterface_Win::readEfusePatch(uint8_t index, uint32_t* address, uint32_t* value) {
  KoraDriverRequest request;
  zeroFill(request);
  request.payload[0] = index;
  request.address = *address;
  // Index 0xFF selects the _ALT code, and 0 to 254 use the plain one; the index travels in
  // payload[0] either way.
  const uint32_t code = index == 0xFF ? IOCTL_KORA_READ_EFUSE_PATCH_ALT : IOCTL_KORA_READ_EFUSE_PATCH;
  if (!issue(code, request)) {
    // The only request in this file that logs its failure; *address and *value stay untouched
    // then.
    debugLog({L"KoraDriverInterface_Win", L"readEfusePatch"}, L"DeviceIoControl failed!");
    return RESULT_ERROR;
  }
  *address = request.address;
  *value = request.value;
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::writeEfusePatch(uint8_t index, uint32_t address, uint32_t value) {
  KoraDriverRequest request;
  zeroFill(request);
  request.payload[0] = index;
  request.address = address;
  request.value = value;
  // The same index rule as readEfusePatch picks the code.
  const uint32_t code = index == 0xFF ? IOCTL_KORA_WRITE_EFUSE_PATCH_ALT : IOCTL_KORA_WRITE_EFUSE_PATCH;
  return issue(code, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::readMacAddress(uint8_t mac[6]) {
  KoraDriverRequest request;
  zeroFill(request);
  if (!issue(IOCTL_KORA_READ_MAC_ADDRESS, request)) {
    return RESULT_ERROR;
  }
  // Only the first six payload bytes are copied, so the caller's array must hold six.
  std::memcpy(mac, request.payload, MAC_LENGTH);
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::writeMacAddress(const uint8_t mac[6]) {
  KoraDriverRequest request;
  zeroFill(request);
  // The six bytes go to the start of the zeroed payload, and the rest stays zero.
  std::memcpy(request.payload, mac, MAC_LENGTH);
  return issue(IOCTL_KORA_WRITE_MAC_ADDRESS, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId,
                                                uint32_t* revisionId) {
  KoraDriverRequest request;
  zeroFill(request);
  // On success the answer maps by field: value to the subsystem device ID, address to the
  // subsystem vendor ID, width to the revision ID.
  if (!issue(IOCTL_KORA_READ_PCI_INFO, request)) {
    return RESULT_ERROR;
  }
  *subsystemDeviceId = request.value;
  *subsystemVendorId = request.address;
  *revisionId = request.width;
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId) {
  KoraDriverRequest request;
  zeroFill(request);
  // The same field mapping as readPciInfo, sent with the two-value code.
  request.value = subsystemDeviceId;
  request.address = subsystemVendorId;
  return issue(IOCTL_KORA_WRITE_PCI_INFO, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::writePciInfo(uint32_t subsystemDeviceId, uint32_t subsystemVendorId, uint32_t third) {
  KoraDriverRequest request;
  zeroFill(request);
  request.value = subsystemDeviceId;
  request.address = subsystemVendorId;
  // The third value travels in width, the field that carries the revision ID in readPciInfo, under
  // the _EX code.
  request.width = third;
  return issue(IOCTL_KORA_WRITE_PCI_INFO_EX, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::writeLedMode(uint8_t byte0) {
  KoraDriverRequest request;
  zeroFill(request);
  // The byte is widened into value, not placed in the payload.
  request.value = byte0;
  return issue(IOCTL_KORA_WRITE_LED_MODE, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::enableWol() { return command(IOCTL_KORA_ENABLE_WOL); }

ResultCode KoraDriverInterface_Win::setPhyUtpChecker(uint8_t on) {
  KoraDriverRequest request;
  zeroFill(request);
  // on is widened into value, as in writeLedMode.
  request.value = on;
  return issue(IOCTL_KORA_SET_PHY_UTP_CHECKER, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::readPackageCounters(PackageCounterRecord* record) {
  KoraDriverRequest request;
  zeroFill(request);
  if (!issue(IOCTL_KORA_READ_PACKAGE_COUNTERS, request)) {
    return RESULT_ERROR;
  }
  // Exactly the size of the record's byte array is copied, which the static_assert keeps within
  // the payload.
  std::memcpy(record->bytes, request.payload, sizeof record->bytes);
  return RESULT_OK;
}

// initLoopback sends the diagnostic start code, and cleanLoopback sends the matching end code.
ResultCode KoraDriverInterface_Win::initLoopback() { return command(IOCTL_KORA_DIAG_START); }

ResultCode KoraDriverInterface_Win::cleanLoopback() { return command(IOCTL_KORA_DIAG_END); }

ResultCode KoraDriverInterface_Win::writeLedConfig(const LedConfig* config) {
  KoraDriverRequest request;
  zeroFill(request);
  // Exactly the size of the values array goes into the zeroed payload.
  std::memcpy(request.payload, config->values, sizeof config->values);
  return issue(IOCTL_KORA_WRITE_LED_CONFIG, request) ? RESULT_OK : RESULT_ERROR;
}

// Answers without contacting the driver.
ResultCode KoraDriverInterface_Win::notSupported() { return RESULT_NOT_APPLICABLE; }

ResultCode KoraDriverInterface_Win::readLocation(std::wstring& text) {
  KoraDriverRequest request;
  zeroFill(request);
  if (!issue(IOCTL_KORA_READ_LOCATION, request)) {
    return RESULT_ERROR;
  }
  // text is replaced only on success and keeps its previous contents when the request fails.
  text = qz::fromUtf16(payloadUnits(request));
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::setDriverNormalMode(uint32_t on) {
  KoraDriverRequest request;
  zeroFill(request);
  request.value = on;
  return issue(IOCTL_KORA_SET_NORMAL_MODE, request) ? RESULT_OK : RESULT_ERROR;
}

ResultCode KoraDriverInterface_Win::queryInfo1(uint32_t* first, uint32_t* second) {
  KoraDriverRequest request;
  zeroFill(request);
  if (!issue(IOCTL_KORA_QUERY_INFO1, request)) {
    return RESULT_ERROR;
  }
  *first = request.value;
  *second = request.width;
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::queryInfo2(uint32_t* first, uint32_t* second) {
  KoraDriverRequest request;
  zeroFill(request);
  // The same field mapping as queryInfo1, under its own code.
  if (!issue(IOCTL_KORA_QUERY_INFO2, request)) {
    return RESULT_ERROR;
  }
  *first = request.value;
  *second = request.width;
  return RESULT_OK;
}

ResultCode KoraDriverInterface_Win::queryInfo3(uint32_t* first) {
  KoraDriverRequest request;
  zeroFill(request);
  // Only value is read back.
  if (!issue(IOCTL_KORA_QUERY_INFO3, request)) {
    return RESULT_ERROR;
  }
  *first = request.value;
  return RESULT_OK;
}
