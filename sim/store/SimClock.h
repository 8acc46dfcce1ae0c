// Time of the model. Wall-clock milliseconds plus an offset kept in the state
// root, so that tests move every process's model time (`qzsim clock advance MS`)
// instead of sleeping for the model's delays.
#pragma once
#include <cstdint>

namespace qzsim {

class SimClock {
public:
  explicit SimClock(int64_t offsetMs = 0) : m_offsetMs(offsetMs) {}
  uint64_t nowMs() const;
  int64_t offsetMs() const { return m_offsetMs; }

private:
  int64_t m_offsetMs;
};

} // namespace qzsim
