#include "KoraTestLock.h"

#include "KoraUtility.h"
#include "PciLocation.h"

#include <algorithm>

#include "qz/win32.h"

namespace {

// How often a waiting tester looks whether it should stop waiting.
constexpr uint32_t STOP_LOOK_MS = 50;

} // namespace

KoraTestLock::KoraTestLock(const std::wstring& name, uint32_t waitMs, const std::atomic<bool>* stop) {
  if (name.empty()) {
    m_state = State::Held;
    return;
  }
  m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (m_mutex == nullptr) {
    return;
  }
  // A free lock is taken even when the stop is already asked for: only the
  // wait for another tester is given up.
  for (uint32_t waited = 0;;) {
    if (waited > 0 && stop != nullptr && *stop) {
      m_state = State::Stopped;
      return;
    }
    const uint32_t slice = std::min(waitMs - waited, STOP_LOOK_MS);
    switch (WaitForSingleObject(m_mutex, slice)) {
    case WAIT_ABANDONED:
      m_abandoned = true;
      debugLog({L"KoraTestLock"}, L"The last tester of this controller ended while testing.");
      [[fallthrough]];
    case WAIT_OBJECT_0:
      m_state = State::Held;
      return;
    case WAIT_TIMEOUT:
      waited += slice;
      if (waited >= waitMs) {
        m_state = State::Busy;
        return;
      }
      break;
    default:
      return;
    }
  }
}

KoraTestLock::~KoraTestLock() {
  if (m_state == State::Held && m_mutex != nullptr) {
    ReleaseMutex(m_mutex);
  }
  if (m_mutex != nullptr) {
    CloseHandle(m_mutex);
  }
}

std::wstring KoraTestLock::nameFor(uint8_t bus, uint8_t devfn) {
  return controllerObjectName(L"loopback-test", bus, devfn);
}

std::wstring KoraTestLock::nameForLocation(const std::wstring& location) {
  PciLocation at;
  if (parsePciLocation(location, &at.bus, &at.device, &at.function) != 0) {
    return {};
  }
  return nameFor(at.bus, at.devfn());
}
