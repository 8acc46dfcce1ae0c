// The catalog over the process-wide device manager.
#pragma once
#include "DeviceCatalog.h"

class KoraDeviceCatalog : public DeviceCatalog {
public:
  int initialize() override;
  void release() override;
  size_t getDeviceCount() override;
  int getFriendlyName(uint8_t index, std::wstring& text) override;
  int getHardwareId(uint8_t index, std::wstring& text) override;
  int getDriverVersion(uint8_t index, std::wstring& text) override;
  int getLocationInfo(uint8_t index, std::wstring& text) override;
  KoraDeviceInterface* getDeviceInterface(uint8_t index) override;
};
