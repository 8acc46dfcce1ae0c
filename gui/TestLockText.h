// What a page says when the controller's test lock keeps it from testing,
// worded from the string table in the calling thread's UI language.
#pragma once
#include <cstdint>
#include <string>

class TestLockText {
public:
  // Another program is testing the device.
  static std::wstring busy(const std::wstring& deviceName);
  // The lock cannot be made at all: why, in the system's words for its error.
  static std::wstring failed(const std::wstring& deviceName, uint32_t systemError);
};
