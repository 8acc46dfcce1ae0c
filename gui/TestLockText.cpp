#include "TestLockText.h"

#include "StringTable.h"

std::wstring TestLockText::busy(const std::wstring& deviceName) {
  return StringTable::format(IDS_DEVICE_BEING_TESTED, deviceName.c_str());
}
