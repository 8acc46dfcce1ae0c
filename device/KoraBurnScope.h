// One burn of a controller's eFuse, from its first check to its read-back:
// holds the controller's burn lock (KoraBurnLock) and, when this thread did
// not hold it already, reads the patch-item table afresh, so that the checks
// decide on what the eFuse holds now and not on what it held before another
// burner's burn (or before a burner that died half way). Every burn of the
// library opens one; a program that asks its user before the burn opens one
// around its question and its burn, and the library's own scopes inside it
// then read nothing again.
#pragma once
#include <cstdint>

#include "BurnRefusal.h"
#include "KoraBurnLock.h"
#include "ResultCode.h"

class KoraEFuseManager;

class KoraBurnScope {
public:
  explicit KoraBurnScope(KoraEFuseManager& efuse, uint32_t waitMs = KoraBurnLock::WAIT_MS);
  KoraBurnScope(const KoraBurnScope&) = delete;
  KoraBurnScope& operator=(const KoraBurnScope&) = delete;

  // RESULT_OK when the burn may go on: the lock held and the table read.
  // Otherwise the lock's status, or the status of the read that failed.
  ResultCode status() const { return m_status; }
  const KoraBurnLock& lock() const { return m_lock; }
  // Why this burn may not go on, as far as the eFuse tells: ReadFailed when
  // the lock is held but the eFuse could not be read (nothing may be
  // burned); None otherwise, also for a lock not held (its status says why).
  // Each scope answers for itself, never for an earlier burn's.
  const BurnRefusal& refusal() const { return m_refusal; }

private:
  KoraBurnLock m_lock;
  ResultCode m_status = RESULT_OK;
  BurnRefusal m_refusal;
};
