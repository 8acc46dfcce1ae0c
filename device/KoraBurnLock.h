// One controller's eFuse burns held against every other burner, in this
// process and in others (Fuseforge, Netvise, a second copy of either): a
// burn checks what the eFuse holds and then burns on that, so two burners
// interleaved would each burn on a check the other has made stale (two LED
// blocks spent without the last-write question). A burn holds the lock from
// its first check to its read-back. The lock is the controller location's
// named mutex; it is recursive for its thread, so a caller that holds it
// across its own sequence may call the library's burns, which take it again.
#pragma once
#include <cstdint>
#include <string>

#include "ResultCode.h"

class KoraBurnLock {
public:
  // How long a second burner waits for the first before it is refused.
  static constexpr uint32_t WAIT_MS = 5000;

  // Waits up to waitMs for the lock named `name`. An empty name (a manager no
  // controller location was given, as in tests with a driver of their own)
  // holds nothing and counts as held.
  explicit KoraBurnLock(const std::wstring& name, uint32_t waitMs = WAIT_MS);
  ~KoraBurnLock();
  KoraBurnLock(const KoraBurnLock&) = delete;
  KoraBurnLock& operator=(const KoraBurnLock&) = delete;

  // RESULT_OK when held; RESULT_BURN_BUSY when another burner held it
  // throughout the wait; RESULT_ERROR when the lock could not be made.
  ResultCode status() const { return m_status; }
  // Held, but its last holder ended without letting go: a burn of another
  // program may have stopped half way, and only a check made now tells.
  bool abandoned() const { return m_abandoned; }
  // Held, and this thread did not hold it already: the first lock of a burn,
  // not one of the burn's own steps taking it again.
  bool newlyTaken() const { return m_newlyTaken; }
  // The system's error code (GetLastError) that kept a RESULT_ERROR lock
  // from being made or taken; 0 otherwise.
  uint32_t systemError() const { return m_systemError; }

  // The lock's name for the controller at a PCI location.
  static std::wstring nameFor(uint8_t bus, uint8_t devfn);

private:
  void countHold();

  std::wstring m_name;
  void* m_mutex = nullptr;
  bool m_counted = false;
  bool m_held = false;
  bool m_abandoned = false;
  bool m_newlyTaken = false;
  ResultCode m_status = RESULT_OK;
  uint32_t m_systemError = 0;
};
