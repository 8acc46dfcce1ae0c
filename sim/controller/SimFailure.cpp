/*
 * Records each thread's last store failure text and returns NotFound only for a session that is ok
 * but missing, else Unavailable.
 */
#include "SimFailure.h"

namespace qzsim {

namespace {
thread_local std::string t_lastFailure;
}

SimStatus storeFailure(const StateStore::Session& session) {
  t_lastFailure = session.error();
  return session.ok() && session.missing() ? SimStatus::NotFound : SimStatus::Unavailable;
}

const std::string& lastFailure() { return t_lastFailure; }

} // namespace qzsim
