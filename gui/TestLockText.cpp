#include "TestLockText.h"

#include "StringTable.h"
#include "qz/win32.h"

#include <iterator>

namespace {

// The system's text of an error code without its line end; the code itself
// where the system has no text for it.
std::wstring systemErrorText(uint32_t code) {
  wchar_t text[256] = {};
  if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                     static_cast<DWORD>(std::size(text)), nullptr) == 0) {
    return L"System error " + std::to_wstring(code) + L".";
  }
  std::wstring said(text);
  said.erase(said.find_last_not_of(L"\r\n ") + 1);
  return said;
}

} // namespace

std::wstring TestLockText::busy(const std::wstring& deviceName) {
  return StringTable::format(IDS_DEVICE_BEING_TESTED, deviceName.c_str());
}

std::wstring TestLockText::failed(const std::wstring& deviceName, uint32_t systemError) {
  return StringTable::format(IDS_TEST_LOCK_FAILED, deviceName.c_str(), systemErrorText(systemError).c_str());
}
