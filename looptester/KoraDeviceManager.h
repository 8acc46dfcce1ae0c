// Loopwarden's own controller finder: one SetupAPI device list and the
// position of the controller in it, for the restart after a failed test.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "qz/win32.h"

class DeviceManager;

namespace loopwarden {

class KoraDeviceManager {
public:
  KoraDeviceManager() = default;
  virtual ~KoraDeviceManager();
  KoraDeviceManager(const KoraDeviceManager&) = delete;
  KoraDeviceManager& operator=(const KoraDeviceManager&) = delete;

  // Takes the device list and finds the first controller by hardware ID;
  // 0, the list's error, or -1 when no controller is in it.
  virtual int initialize();
  virtual void release();
  virtual int isDeviceEnabled(BOOL* enabled);
  virtual int setDeviceEnable(BOOL enable);
  virtual int getHardwareId(std::wstring& text);
  virtual int getDeviceDescription(std::wstring& text);
  virtual int getLocationInfo(std::wstring& text);
  virtual int getDriverVersion(std::wstring& text);

  DeviceManager* deviceManager() const { return m_deviceManager.get(); }
  size_t keptIndex() const { return m_index; }

protected:
  // The list to search; a test may hand in its own.
  virtual std::unique_ptr<DeviceManager> createDeviceManager();

private:
  std::unique_ptr<DeviceManager> m_deviceManager;
  size_t m_index = 0;
};

} // namespace loopwarden
