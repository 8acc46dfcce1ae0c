// A snapshot of every present device through SetupAPI, addressed by position.
// It knows nothing of the controller: callers filter by hardware ID.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "qz/win32.h"

class DeviceManager {
public:
  DeviceManager() = default;
  virtual ~DeviceManager();
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // Drops any earlier snapshot and takes a new one; -1 when SetupAPI gives none.
  virtual int enumerateDevices();
  virtual void release();
  virtual size_t getDeviceCount();
  virtual int getProblemCode(size_t index, DWORD* code);
  virtual int isDeviceEnabled(size_t index, BOOL* enabled);
  // -1: bad index or the change request was refused; -2: the change itself failed.
  virtual int setDeviceEnable(size_t index, BOOL enable);
  // The first ID only.
  virtual int getHardwareId(size_t index, std::wstring& text);
  virtual int getDeviceDescription(size_t index, std::wstring& text);
  virtual int getLocationInfo(size_t index, std::wstring& text);
  virtual int getFriendlyName(size_t index, std::wstring& text);
  virtual int getDriverVersion(size_t index, std::wstring& text);
  virtual int getDeviceInfoData(size_t index, SP_DEVINFO_DATA* data);
  // On success *buffer holds *size bytes that the caller frees with delete[].
  // -1: the property cannot be read (missing, bad index); -2: the read itself failed.
  virtual int getDeviceProperty(size_t index, const DEVPROPKEY* key, BYTE** buffer, DWORD* size);
  virtual int getDeviceRegistryProperty(size_t index, DWORD property, BYTE** buffer, DWORD* size);

private:
  int readText(size_t index, const DEVPROPKEY& key, std::wstring& text);

  HDEVINFO m_deviceInfoSet = INVALID_HANDLE_VALUE;
  std::vector<SP_DEVINFO_DATA> m_devices;
};
