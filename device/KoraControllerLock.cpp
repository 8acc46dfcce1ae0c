/*
 * Takes a named system mutex in 50 ms slices so that a stop flag can end the wait, and counts this
 * thread's holds by name so that the outermost hold is known; the destructor undoes the count
 * before letting the mutex go.
 */
#include "KoraControllerLock.h"

#include <algorithm>
#include <map>

#include "qz/win32.h"

namespace {

// How often a waiting holder looks whether it should stop waiting.
constexpr uint32_t STOP_LOOK_MS = 50;

// The locks this thread holds, by name, and how often. The nameless lock
// holds nothing but counts the same way.
thread_local std::map<std::wstring, unsigned> t_holds;

} // namespace

KoraControllerLock::KoraControllerLock(const std::wstring& name, uint32_t waitMs, const std::atomic<bool>* stop)
    : m_name(name) {
  if (name.empty()) {
    m_state = State::Held;
    countHold();
    return;
  }
  m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (m_mutex == nullptr) {
    m_systemError = GetLastError();
    return;
  }
  wait(waitMs, stop);
  if (m_state == State::Held) {
    countHold();
  }
}

void KoraControllerLock::wait(uint32_t waitMs, const std::atomic<bool>* stop) {
  for (uint32_t waited = 0;;) {
    // The flag is looked at only after a first slice, so a free lock is taken even when a stop is
    // already asked for.
    if (waited > 0 && stop != nullptr && *stop) {
      m_state = State::Stopped;
      return;
    }
    // A 120 ms wait runs in slices of 50, 50 and 20; a zero wait makes one zero-length try and
    // ends Busy.
    const uint32_t slice = std::min(waitMs - waited, STOP_LOOK_MS);
    switch (WaitForSingleObject(m_mutex, slice)) {
    case WAIT_ABANDONED:
      m_abandoned = true;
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
    // A failed wait leaves the state Failed, with the system's error kept.
    default:
      m_systemError = GetLastError();
      return;
    }
  }
}

void KoraControllerLock::countHold() {
  m_counted = true;
  m_newlyTaken = t_holds[m_name]++ == 0;
}

KoraControllerLock::~KoraControllerLock() {
  // Erasing the entry at zero keeps the map from growing with every name ever taken.
  if (m_counted && --t_holds[m_name] == 0) {
    t_holds.erase(m_name);
  }
  if (m_state == State::Held && m_mutex != nullptr && !m_keep) {
    ReleaseMutex(m_mutex);
  }
  if (m_mutex != nullptr) {
    CloseHandle(m_mutex);
  }
}
