// Requests straight through the device-link stand-ins, for the virtual
// controller's own tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "SimRequest.h"
#include "StateStore.h"
#include "StoredController.h"
#include "qz/win32.h"

namespace simtest {

inline qzsim::SimRequest record() {
  qzsim::SimRequest r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// Opens a link, issues one request and closes the link; false when refused.
inline bool request(uint32_t code, qzsim::SimRequest& r, const wchar_t* link = L"\\\\.\\KoraGmac0") {
  HANDLE h = CreateFileW(link, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(h, code, &r, sizeof r, &r, sizeof r, &returned, nullptr);
  CloseHandle(h);
  return ok != FALSE;
}

inline bool writeReg(uint32_t code, uint32_t address, uint32_t value) {
  qzsim::SimRequest r = record();
  r.width = 4;
  r.address = address;
  r.value = value;
  return request(code, r);
}

inline bool readReg(uint32_t code, uint32_t address, uint32_t& value) {
  qzsim::SimRequest r = record();
  r.width = 4;
  r.address = address;
  if (!request(code, r)) {
    return false;
  }
  value = r.value;
  return true;
}

using qztest::editController;
using qztest::loadController;

} // namespace simtest
