/*
 * Reaches the controller through the SetupAPI device list instead of the driver link. It counts
 * matching PCI devices, checks whether the controller is disabled, enables it, and cycles it off
 * and on. try_to_restart_test closes and deletes the caller's device object before cycling the
 * controller, then stores a freshly opened one, so the caller must not hold the old pointer across
 * the call.
 */
#include "ControllerRestart.h"

#include <cwchar>

#include "DeviceManager.h"
#include "KoraDeviceManager.h"
#include "KoraDeviceWin.h"
#include "qz/win32.h"

namespace loopwarden {
namespace {

constexpr wchar_t MAKER_NAME[] = L"Kelvarine";
constexpr DWORD DESCRIPTION_BUFFER_SIZE = 2048;
constexpr DWORD DRIVER_UNLOAD_MS = 1000;
constexpr DWORD DRIVER_START_MS = 2000;

} // namespace

int get_nic_count() {
  // Every present device of any class under the PCI enumerator.
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, L"PCI", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) {
    return -1;
  }
  int count = 0;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  // Enumeration ends when SetupDiEnumDeviceInfo fails, which happens once the index passes the
  // last device.
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &data); ++index) {
    alignas(wchar_t) BYTE buffer[DESCRIPTION_BUFFER_SIZE] = {};
    DWORD type = 0;
    // One character short of the buffer so the text always ends.
    if (SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_DEVICEDESC, &type, buffer,
                                          DESCRIPTION_BUFFER_SIZE - sizeof(wchar_t), nullptr) &&
        std::wcsstr(reinterpret_cast<const wchar_t*>(buffer), MAKER_NAME) != nullptr) {
      ++count;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return count;
}

bool controller_disabled(std::wstring& location) {
  KoraDeviceManager manager;
  BOOL enabled = TRUE;
  // Any failure, including finding no controller, is reported as not disabled.
  if (manager.initialize() != 0 || manager.isDeviceEnabled(&enabled) != 0 || enabled) {
    return false;
  }
  if (manager.getLocationInfo(location) != 0) {
    // The controller is still reported disabled when its location text cannot be read; only the
    // text is left empty.
    location.clear();
  }
  return true;
}

int enable_controller() {
  KoraDeviceManager manager;
  int result = manager.initialize();
  if (result == 0) {
    result = manager.setDeviceEnable(TRUE);
    // The wait also happens when enabling failed, so the call always takes at least
    // DRIVER_START_MS once initialize succeeds.
    Sleep(DRIVER_START_MS);
  }
  return result;
}

int try_to_restart_test(KoraDeviceWin** device) {
  if (*device != nullptr) {
    (*device)->closeDevice();
    delete *device;
    *device = nullptr;
  }
  KoraDeviceManager manager;
  if (const int result = manager.initialize(); result != 0) {
    manager.release();
    return result;
  }
  // The results of the disable and enable are not used; only openDevice on the new object decides
  // the return value.
  manager.deviceManager()->setDeviceEnable(manager.keptIndex(), FALSE);
  Sleep(DRIVER_UNLOAD_MS);
  manager.deviceManager()->setDeviceEnable(manager.keptIndex(), TRUE);
  Sleep(DRIVER_START_MS);
  manager.release();
  *device = new KoraDeviceWin;
  return (*device)->openDevice() ? 0 : -1;
}

} // namespace loopwarden
