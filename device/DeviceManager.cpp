/*
 * Keeps a snapshot of the present devices of all classes through SetupAPI and answers queries by
 * position in it. enumerateDevices drops any earlier snapshot, then stores the device information
 * set handle and one SP_DEVINFO_DATA per member. Each query looks up its entry by index and gives
 * -1 past the end. Property reads hand back a buffer the caller frees with delete[], which the
 * text readers do themselves. The handle lives until release or destruction.
 */
#include "DeviceManager.h"
#include "KoraUtility.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD DEVINFO_DATA_SIZE = 32;

// The text up to the first NUL, never past the end of the buffer.
std::wstring textOf(const BYTE* buffer, DWORD size) {
  // A trailing odd byte is dropped; with no NUL the whole buffer is kept, since find gives npos
  // and min keeps the count.
  const size_t count = size / sizeof(wchar_t);
  std::wstring text(count, L'\0');
  std::memcpy(text.data(), buffer, count * sizeof(wchar_t));
  text.resize(std::min(text.find(L'\0'), count));
  return text;
}

} // namespace

DeviceManager::~DeviceManager() { release(); }

int DeviceManager::enumerateDevices() {
  // Any earlier list is dropped first, so calling again neither leaks the old handle nor adds
  // entries twice.
  release();
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) {
    return -1;
  }
  m_deviceInfoSet = set;
  // Members are numbered from 0 until the first failed call, which ends the list.
  for (DWORD member = 0;; ++member) {
    SP_DEVINFO_DATA data{};
    data.cbSize = DEVINFO_DATA_SIZE;
    if (!SetupDiEnumDeviceInfo(m_deviceInfoSet, member, &data)) {
      break;
    }
    m_devices.push_back(data);
  }
  // An empty list still gives 0.
  return 0;
}

void DeviceManager::release() {
  m_devices.clear();
  if (m_deviceInfoSet != INVALID_HANDLE_VALUE) {
    SetupDiDestroyDeviceInfoList(m_deviceInfoSet);
    m_deviceInfoSet = INVALID_HANDLE_VALUE;
  }
}

size_t DeviceManager::getDeviceCount() { return m_devices.size(); }

int DeviceManager::getDeviceInfoData(size_t index, SP_DEVINFO_DATA* data) {
  if (index >= m_devices.size()) {
    return -1;
  }
  *data = m_devices[index];
  return 0;
}

int DeviceManager::getDeviceProperty(size_t index, const DEVPROPKEY* key, BYTE** buffer, DWORD* size) {
  SP_DEVINFO_DATA data{};
  if (int result = getDeviceInfoData(index, &data); result != 0) {
    return result;
  }
  DEVPROPTYPE type = 0;
  // The first call only asks for the size and is expected to fail with ERROR_INSUFFICIENT_BUFFER;
  // any other failure gives -1.
  if (!SetupDiGetDevicePropertyW(m_deviceInfoSet, &data, key, &type, nullptr, 0, size, 0) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return -1;
  }
  // Zero-filled and owned by the caller, who frees it with delete[].
  auto* bytes = new BYTE[*size]();
  *buffer = bytes;
  // If the second call fails, the result is -2, with the buffer freed and set back to null.
  if (!SetupDiGetDevicePropertyW(m_deviceInfoSet, &data, key, &type, bytes, *size, size, 0)) {
    delete[] bytes;
    *buffer = nullptr;
    return -2;
  }
  return 0;
}

int DeviceManager::getDeviceRegistryProperty(size_t index, DWORD property, BYTE** buffer, DWORD* size) {
  SP_DEVINFO_DATA data{};
  if (int result = getDeviceInfoData(index, &data); result != 0) {
    return result;
  }
  DWORD type = 0;
  // Same two-call pattern as getDeviceProperty: -1 for the size query, -2 for the read.
  if (!SetupDiGetDeviceRegistryPropertyW(m_deviceInfoSet, &data, property, &type, nullptr, 0, size) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return -1;
  }
  auto* bytes = new BYTE[*size]();
  *buffer = bytes;
  if (!SetupDiGetDeviceRegistryPropertyW(m_deviceInfoSet, &data, property, &type, bytes, *size, size)) {
    delete[] bytes;
    *buffer = nullptr;
    return -2;
  }
  return 0;
}

int DeviceManager::getProblemCode(size_t index, DWORD* code) {
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (int result = getDeviceProperty(index, &DEVPKEY_Device_ProblemCode, &buffer, &size); result != 0) {
    return result;
  }
  DWORD value = 0;
  // At most four bytes are copied; a shorter value leaves the rest of `value` zero.
  std::memcpy(&value, buffer, std::min<DWORD>(size, sizeof(value)));
  delete[] buffer;
  *code = value;
  return 0;
}

int DeviceManager::isDeviceEnabled(size_t index, BOOL* enabled) {
  DWORD code = 0;
  if (int result = getProblemCode(index, &code); result != 0) {
    return result;
  }
  *enabled = code == CM_PROB_DISABLED ? FALSE : TRUE;
  return 0;
}

// Asks the class installer to enable or disable the device globally: -1 when its parameters cannot
// be set, -2 when the change fails.
int DeviceManager::setDeviceEnable(size_t index, BOOL enable) {
  SP_DEVINFO_DATA data{};
  if (int result = getDeviceInfoData(index, &data); result != 0) {
    debugLog({L"DeviceManager", L"setDeviceEnable"}, L"getDeviceInfoData failed.");
    return result;
  }
  SP_PROPCHANGE_PARAMS params{};
  params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  params.StateChange = enable ? DICS_ENABLE : DICS_DISABLE;
  params.Scope = DICS_FLAG_GLOBAL;
  params.HwProfile = 0;
  if (!SetupDiSetClassInstallParamsW(m_deviceInfoSet, &data, &params.ClassInstallHeader, sizeof(params))) {
    debugLog({L"DeviceManager", L"setDeviceEnable"}, L"SetupDiSetClassInstallParams failed.");
    return -1;
  }
  if (!SetupDiChangeState(m_deviceInfoSet, &data)) {
    debugLog({L"DeviceManager", L"setDeviceEnable"}, L"SetupDiChangeState failed.");
    return -2;
  }
  return 0;
}

int DeviceManager::readText(size_t index, const DEVPROPKEY& key, std::wstring& text) {
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (int result = getDeviceProperty(index, &key, &buffer, &size); result != 0) {
    return result;
  }
  // Keeps the property's bytes up to the first NUL; the buffer is freed here.
  text = textOf(buffer, size);
  delete[] buffer;
  return 0;
}

int DeviceManager::getHardwareId(size_t index, std::wstring& text) {
  return readText(index, DEVPKEY_Device_HardwareIds, text);
}

int DeviceManager::getDeviceDescription(size_t index, std::wstring& text) {
  return readText(index, DEVPKEY_Device_DeviceDesc, text);
}

int DeviceManager::getLocationInfo(size_t index, std::wstring& text) {
  return readText(index, DEVPKEY_Device_LocationInfo, text);
}

int DeviceManager::getFriendlyName(size_t index, std::wstring& text) {
  return readText(index, DEVPKEY_Device_FriendlyName, text);
}

int DeviceManager::getDriverVersion(size_t index, std::wstring& text) {
  return readText(index, DEVPKEY_Device_DriverVersion, text);
}
