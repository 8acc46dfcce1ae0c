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
  // A controller that was never disabled was not restarted: its driver did not
  // start again (an LED simulation file, for one, is not taken). The enable
  // step runs all the same, so that the controller ends enabled; a failure of
  // it, which leaves the controller off, is the one reported.
  const int disabled = m_pKoraDeviceHelper->setDeviceEnable(index, false);
  Sleep(RESTART_PAUSE_MS);
  const int enabled = m_pKoraDeviceHelper->setDeviceEnable(index, true);
  return enabled != 0 ? enabled : disabled;
}

KoraDeviceManager_Win* KoraDeviceManager_Win::getInstance() {
  static KoraDeviceManager_Win* const instance = [] {
    auto* created = new KoraDeviceManager_Win();
    std::atexit([] { delete getInstance(); });
    return created;
  }();
  return instance;
}
