// One controller's eFuse burns held against every other burner, in this
// process and in others (Fuseforge, Netvise, a second copy of either): a
// burn checks what the eFuse holds and then burns on that, so two burners
// interleaved would each burn on a check the other has made stale (two LED
// blocks spent without the last-write question). A burn holds the lock from
// its first check to its read-back. The lock is recursive for its thread, so
// a caller that holds it across its own sequence may call the library's
// burns, which take it again; only the outermost hold starts a burn
// (newlyTaken).
#pragma once
#include <cstdint>
#include <string>

#include "KoraControllerLock.h"
#include "ResultCode.h"

class KoraBurnLock : public KoraControllerLock {
public:
  // How long a second burner waits for the first before it is refused.
  static constexpr uint32_t WAIT_MS = 5000;

  explicit KoraBurnLock(const std::wstring& name, uint32_t waitMs = WAIT_MS);

  // RESULT_OK when held; RESULT_BURN_BUSY when another burner held it
  // throughout the wait; RESULT_ERROR when the lock could not be made.
  ResultCode status() const;

  // The lock's name for the controller at a PCI location.
  static std::wstring nameFor(uint8_t bus, uint8_t devfn);
};
