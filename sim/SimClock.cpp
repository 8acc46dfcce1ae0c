/*
 * Gives the model's time as wall-clock milliseconds since the epoch plus the clock's offset,
 * clamped at zero.
 */
#include "SimClock.h"

#include <chrono>

namespace qzsim {

uint64_t SimClock::nowMs() const {
  using namespace std::chrono;
  const int64_t wall = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const int64_t now = wall + m_offsetMs;
  return now < 0 ? 0 : static_cast<uint64_t>(now);
}

} // namespace qzsim
