/*
 * Fills the two test-lock patterns of the string table, giving each %ls its wide C string: the
 * device name, then the system's error text.
 */
#include "TestLockText.h"

#include "StringTable.h"
#include "qz/systemerror.h"

std::wstring TestLockText::busy(const std::wstring& deviceName) {
  return StringTable::format(IDS_DEVICE_BEING_TESTED, deviceName.c_str());
}

std::wstring TestLockText::failed(const std::wstring& deviceName, uint32_t systemError) {
  return StringTable::format(IDS_TEST_LOCK_FAILED, deviceName.c_str(), qz::systemErrorText(systemError).c_str());
}
