/*
 * With QZ6295_SIM_SLEEP set to exactly "virtual", a sleep advances the stored simulator clock
 * offset instead of waiting; otherwise, or when the store fails, false tells the caller to wait
 * for real.
 */
#include "qz/posix/simsleep.h"

#include <cstdlib>
#include <cstring>

#include "StateStore.h"

namespace qz::posix {

bool sleepOnSimClock(DWORD milliseconds) {
  const char* mode = std::getenv("QZ6295_SIM_SLEEP");
  if (mode == nullptr || std::strcmp(mode, "virtual") != 0) {
    return false;
  }
  qzsim::StateStore store;
  qzsim::StateStore::Session session = store.open();
  return session.ok() && session.setClockOffset(session.clock().offsetMs() + static_cast<int64_t>(milliseconds));
}

} // namespace qz::posix
