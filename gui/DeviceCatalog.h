// The controllers as Netvise sees them: the device manager's list, its texts
// and the device objects it owns. The program uses the process-wide device
// manager; a test may install a catalog of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class KoraDeviceInterface;

class DeviceCatalog {
public:
  virtual ~DeviceCatalog() = default;

  // 0 when the controllers were enumerated; releases what an earlier call held.
  virtual int initialize() = 0;
  // Closes and frees every device object.
  virtual void release() = 0;
  virtual size_t getDeviceCount() = 0;
  // Each fills text for a device index and returns 0, or leaves it and returns non-zero.
  virtual int getFriendlyName(uint8_t index, std::wstring& text) = 0;
  virtual int getHardwareId(uint8_t index, std::wstring& text) = 0;
  virtual int getDriverVersion(uint8_t index, std::wstring& text) = 0;
  virtual int getLocationInfo(uint8_t index, std::wstring& text) = 0;
  // Disables and enables the controller (blocks for a second or more); 0 on success.
  virtual int restartDevice(uint8_t index) = 0;
  // The controller's device object, owned by the catalog; null when the index
  // is out of range or the controller is not bound to its driver link.
  virtual KoraDeviceInterface* getDeviceInterface(uint8_t index) = 0;
  // Sets enabled and returns 0, or returns non-zero where the catalog cannot tell.
  virtual int isDeviceEnabled(uint8_t /*index*/, bool& /*enabled*/) { return -1; }

  // The catalog in use: the process-wide device manager unless one is installed.
  static DeviceCatalog& current();
  // The device manager's catalog, whatever is installed.
  static class KoraDeviceCatalog& deviceManagerCatalog();
  // Installs a catalog (not owned); nullptr restores the device manager's.
  static void install(DeviceCatalog* catalog);
};
