// The controllers of a SetupAPI snapshot: present devices whose first hardware
// ID names the controller (case-sensitive).
#pragma once
#include <cstdint>
#include <vector>

#include "KoraDeviceHelper.h"

class DeviceManager;

// Substring of the first hardware ID that marks a controller.
inline constexpr wchar_t KORA_CONTROLLER_HARDWARE_ID[] = L"PCI\\VEN_C4E7&DEV_6295";

class KoraDeviceHelper_Win : public KoraDeviceHelper {
public:
  KoraDeviceHelper_Win() = default;
  ~KoraDeviceHelper_Win() override;
  KoraDeviceHelper_Win(const KoraDeviceHelper_Win&) = delete;
  KoraDeviceHelper_Win& operator=(const KoraDeviceHelper_Win&) = delete;

  // -1 when no snapshot can be taken or no controller is present.
  int initialize() override;
  void release() override;
  size_t getDeviceCount() override;
  int isDeviceEnabled(uint8_t index, bool* enabled) override;
  int setDeviceEnable(uint8_t index, bool enable) override;
  int getHardwareId(uint8_t index, std::wstring& text) override;
  int getDeviceDescription(uint8_t index, std::wstring& text) override;
  int getLocationInfo(uint8_t index, std::wstring& text) override;
  int getFriendlyName(uint8_t index, std::wstring& text) override;
  int getDriverVersion(uint8_t index, std::wstring& text) override;
  // -1 no location or another shape, -2 a malformed match.
  int getPciLocation(uint8_t index, uint8_t* bus, uint8_t* device, uint8_t* function) override;
  int notSupported() override;

private:
  bool isKept(uint8_t index) const;

  std::vector<uint64_t> m_matchedIndexes;
  DeviceManager* m_pDeviceManager = nullptr;
};
