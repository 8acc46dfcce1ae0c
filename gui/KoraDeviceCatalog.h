// The catalog over the process-wide device manager (KoraDeviceManager_Win).
#pragma once
#include "DeviceCatalog.h"

#include <future>

class KoraDeviceCatalog : public DeviceCatalog {
public:
  // Starts the first enumeration on a thread of its own, so that it overlaps
  // the toolkit's start-up; the next initialize waits for it and returns its
  // result instead of enumerating again.
  void beginInitialize();

  int initialize() override;
  void release() override;
  size_t getDeviceCount() override;
  int getFriendlyName(uint8_t index, std::wstring& text) override;
  int getHardwareId(uint8_t index, std::wstring& text) override;
  int getDriverVersion(uint8_t index, std::wstring& text) override;
  int getLocationInfo(uint8_t index, std::wstring& text) override;
  int restartDevice(uint8_t index) override;
  KoraDeviceInterface* getDeviceInterface(uint8_t index) override;
  int isDeviceEnabled(uint8_t index, bool& enabled) override;

private:
  std::future<int> m_pending;
};
