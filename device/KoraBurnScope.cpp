#include "KoraBurnScope.h"

#include "KoraEFuseManager.h"

KoraBurnScope::KoraBurnScope(KoraEFuseManager& efuse, uint32_t waitMs)
    : m_lock(efuse.burnLockName(), waitMs), m_status(m_lock.status()) {
  if (m_status != RESULT_OK || !(m_lock.newlyTaken() || m_lock.abandoned())) {
    return;
  }
  m_status = efuse.refreshEFuse();
  // The LED mode says where the patch items end: without it no burn can
  // tell which items are free.
  if (m_status == RESULT_OK) {
    m_status = efuse.ledModeReadStatus();
  }
  if (m_status != RESULT_OK) {
    m_refusal.reason = BurnRefusal::Reason::ReadFailed;
  }
}
