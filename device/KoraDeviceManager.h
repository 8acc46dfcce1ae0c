// The library's entry point: one entry per controller found, each bound to the
// driver link that serves it, addressed by an 8-bit device index.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KoraDeviceHelper_Win;
class KoraDeviceInterface;

struct DeviceEntry {
  uint8_t bus = 0;
  uint8_t devfn = 0;                        // device in bits 4:0, function in bits 7:5
  KoraDeviceInterface* device = nullptr;    // owned; null when the location was unreadable or binding failed
};

class KoraDeviceManager {
public:
  KoraDeviceManager() = default;
  virtual ~KoraDeviceManager();
  KoraDeviceManager(const KoraDeviceManager&) = delete;
  KoraDeviceManager& operator=(const KoraDeviceManager&) = delete;

  // -1 when no controller is present. A controller that cannot be bound keeps
  // its entry without a device, so device indexes equal helper indexes.
  virtual int initialize();
  virtual void release();
  virtual size_t getDeviceCount();
  virtual int getFriendlyName(uint8_t index, std::wstring& text);
  virtual int getHardwareId(uint8_t index, std::wstring& text);
  virtual int getDriverVersion(uint8_t index, std::wstring& text);
  virtual int getLocationInfo(uint8_t index, std::wstring& text);
  // Bus in the low byte, devfn in the high byte.
  virtual int getBusDevFn(uint8_t index, uint16_t* busDevFn);
  virtual int restartDevice(uint8_t index) = 0;
  virtual KoraDeviceInterface* getDeviceInterface(uint8_t index);
  // Whether the controller is enabled (a disabled one has no driver to link to).
  virtual int isDeviceEnabled(uint8_t index, bool* enabled);

protected:
  bool isValidIndex(uint8_t index) const;

  KoraDeviceHelper_Win* m_pKoraDeviceHelper = nullptr;
  std::vector<DeviceEntry> m_devices;
};
