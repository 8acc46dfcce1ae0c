// What a page says when the controller's test lock keeps it from testing,
// worded from the string table in the calling thread's UI language.
#pragma once
#include <string>

class TestLockText {
public:
  // Another program is testing the device.
  static std::wstring busy(const std::wstring& deviceName);
};
