#include "KoraBurnLock.h"

#include "KoraUtility.h"

#include <map>

#include "qz/win32.h"

namespace {

// The locks this thread holds, by name, and how often: the mutex is
// recursive, and only the outermost hold starts a burn. The nameless lock
// holds nothing but counts the same way.
thread_local std::map<std::wstring, unsigned> t_holds;

} // namespace

KoraBurnLock::KoraBurnLock(const std::wstring& name, uint32_t waitMs) : m_name(name) {
  if (name.empty()) {
    countHold();
    return;
  }
  m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (m_mutex == nullptr) {
    m_status = RESULT_ERROR;
    m_systemError = GetLastError();
    return;
  }
  switch (WaitForSingleObject(m_mutex, waitMs)) {
  case WAIT_ABANDONED:
    m_abandoned = true;
    debugLog({L"KoraBurnLock"}, L"The last burner of this controller ended while burning.");
    [[fallthrough]];
  case WAIT_OBJECT_0:
    m_held = true;
    countHold();
    break;
  case WAIT_TIMEOUT:
    m_status = RESULT_BURN_BUSY;
    break;
  default:
    m_status = RESULT_ERROR;
    m_systemError = GetLastError();
    break;
  }
}

void KoraBurnLock::countHold() {
  m_counted = true;
  m_newlyTaken = t_holds[m_name]++ == 0;
}

KoraBurnLock::~KoraBurnLock() {
  if (m_counted && --t_holds[m_name] == 0) {
    t_holds.erase(m_name);
  }
  if (m_held) {
    ReleaseMutex(m_mutex);
  }
  if (m_mutex != nullptr) {
    CloseHandle(m_mutex);
  }
}

std::wstring KoraBurnLock::nameFor(uint8_t bus, uint8_t devfn) {
  return controllerObjectName(L"eFuse-burn", bus, devfn);
}
