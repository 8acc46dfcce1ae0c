// Finds the controllers among the present devices and reads their properties,
// addressed by helper index (the controller's position among the controllers).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class KoraDeviceHelper {
public:
  virtual ~KoraDeviceHelper() = default;
  virtual int initialize() = 0;
  virtual void release() = 0;
  virtual size_t getDeviceCount() = 0;
  virtual int isDeviceEnabled(uint8_t index, bool* enabled) = 0;
  virtual int setDeviceEnable(uint8_t index, bool enable) = 0;
  virtual int getHardwareId(uint8_t index, std::wstring& text) = 0;
  virtual int getDeviceDescription(uint8_t index, std::wstring& text) = 0;
  virtual int getLocationInfo(uint8_t index, std::wstring& text) = 0;
  virtual int getFriendlyName(uint8_t index, std::wstring& text) = 0;
  virtual int getDriverVersion(uint8_t index, std::wstring& text) = 0;
  virtual int getPciLocation(uint8_t index, uint8_t* bus, uint8_t* device, uint8_t* function) = 0;
  virtual int notSupported() = 0;
};
