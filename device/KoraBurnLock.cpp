/*
 * Names the eFuse burn lock of a controller from its PCI location and maps the shared lock's state
 * to a result code, logging when the previous holder died while burning.
 */
#include "KoraBurnLock.h"

#include "KoraUtility.h"

KoraBurnLock::KoraBurnLock(const std::wstring& name, uint32_t waitMs) : KoraControllerLock(name, waitMs, nullptr) {
  if (abandoned()) {
    debugLog({L"KoraBurnLock"}, L"The last burner of this controller ended while burning.");
  }
}

ResultCode KoraBurnLock::status() const {
  switch (state()) {
  case State::Held: return RESULT_OK;
  case State::Busy: return RESULT_BURN_BUSY;
  // Failed, and also Stopped, which no wait here reaches because no stop flag is passed.
  default: return RESULT_ERROR;
  }
}

std::wstring KoraBurnLock::nameFor(uint8_t bus, uint8_t devfn) {
  return controllerObjectName(L"eFuse-burn", bus, devfn);
}
