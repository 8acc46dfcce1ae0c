#include "KoraDeviceManager_Win.h"

#include <cstdlib>

#include "KoraDeviceHelper_Win.h"
#include "qz/win32.h"

namespace {
constexpr DWORD RESTART_PAUSE_MS = 1000;
}

int KoraDeviceManager_Win::restartDevice(uint8_t index) {
  if (!isValidIndex(index)) {
    return -1;
  }
  m_pKoraDeviceHelper->setDeviceEnable(index, false);
  Sleep(RESTART_PAUSE_MS);
  return m_pKoraDeviceHelper->setDeviceEnable(index, true);
}

KoraDeviceManager_Win* KoraDeviceManager_Win::getInstance() {
  static KoraDeviceManager_Win* const instance = [] {
    auto* created = new KoraDeviceManager_Win();
    std::atexit([] { delete getInstance(); });
    return created;
  }();
  return instance;
}
