// A catalog of made-up controllers for the GUI tests. Controllers are never
// bound (no device object), so pages see no device, as for an unbound one.
#pragma once
#include "DeviceCatalog.h"

#include <string>
#include <vector>

// It becomes the current DeviceCatalog when constructed, and its destructor installs nullptr, so
// its lifetime scopes the catalog a test sees.
class FakeDeviceCatalog : public DeviceCatalog {
public:
  struct Controller {
    std::wstring friendlyName;
    std::wstring hardwareId;
    std::wstring driverVersion;
    std::wstring location;
  };

  // count controllers are built from controller(i). With a nonzero initializeResult,
  // getDeviceCount reports 0 while the getters still answer. For example, (2, -1) gives a count of
  // 0, yet getFriendlyName(1) returns 0 with the "#2" name.
  explicit FakeDeviceCatalog(size_t count = 0, int initializeResult = 0) : m_initializeResult(initializeResult) {
    for (size_t i = 0; i < count; ++i) {
      m_controllers.push_back(controller(i));
    }
    DeviceCatalog::install(this);
  }
  ~FakeDeviceCatalog() override { DeviceCatalog::install(nullptr); }

  // The friendly name numbers from 1 and the other fields from i. For i = 0 this gives "#1", a
  // driver version ending in 10, and PCI bus 3.
  static Controller controller(size_t i) {
    return {L"Kelvarine QZ6295 PCIe GbE Controller #" + std::to_wstring(i + 1),
            L"PCI\\VEN_C4E7&DEV_6295&SUBSYS_6295C4E7&REV_0" + std::to_wstring(i),
            L"1.0.3." + std::to_wstring(10 + i),
            L"PCI bus " + std::to_wstring(3 + i) + L", device 0, function 0"};
  }

  int initialize() override {
    ++initializeCalls;
    return m_initializeResult;
  }
  void release() override { ++releaseCalls; }
  size_t getDeviceCount() override { return m_initializeResult == 0 ? m_controllers.size() : 0; }
  int getFriendlyName(uint8_t index, std::wstring& text) override { return get(index, &Controller::friendlyName, text); }
  int getHardwareId(uint8_t index, std::wstring& text) override { return get(index, &Controller::hardwareId, text); }
  int getDriverVersion(uint8_t index, std::wstring& text) override {
    return get(index, &Controller::driverVersion, text);
  }
  int getLocationInfo(uint8_t index, std::wstring& text) override { return get(index, &Controller::location, text); }
  // Every call is counted; the restart succeeds (0) only for an index below the controller count
  // and returns -1 otherwise.
  int restartDevice(uint8_t index) override {
    ++restartCalls;
    return index < m_controllers.size() ? 0 : -1;
  }
  KoraDeviceInterface* getDeviceInterface(uint8_t) override { return nullptr; }

  // Public so tests can check how often each call was made.
  int initializeCalls = 0;
  int releaseCalls = 0;
  int restartCalls = 0;

private:
  // The member pointer chooses which string to copy. An out-of-range index returns -1 and leaves
  // text as it was, and a uint8_t index reaches at most the first 256 controllers.
  int get(uint8_t index, std::wstring Controller::*field, std::wstring& text) const {
    if (index >= m_controllers.size()) {
      return -1;
    }
    text = m_controllers[index].*field;
    return 0;
  }

  std::vector<Controller> m_controllers;
  int m_initializeResult;
};
