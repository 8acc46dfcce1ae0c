#include "SimClock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qzsim {

namespace {

// With QZ6295_SIM_CLOCK=frozen the model's time moves only by the offset, so a
// test can look at a state that lasts a few model milliseconds however slowly
// the machine runs it.
constexpr int64_t FROZEN_WALL_MS = 1'000'000'000'000;

bool clockFrozen() {
  const char* mode = std::getenv("QZ6295_SIM_CLOCK");
  return mode != nullptr && std::strcmp(mode, "frozen") == 0;
}

} // namespace

uint64_t SimClock::nowMs() const {
  using namespace std::chrono;
  const int64_t wall = clockFrozen() ? FROZEN_WALL_MS
                                     : duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const int64_t now = wall + m_offsetMs;
  return now < 0 ? 0 : static_cast<uint64_t>(now);
}

} // namespace qzsim
