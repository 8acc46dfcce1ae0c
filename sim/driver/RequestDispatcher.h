// The virtual driver's answer to each of the 32 control codes: what it reads
// from the record, what it changes in the model and what it writes back.
// Fields a code does not use are ignored (Loopwarden sends width 0 where the
// library sends 4). A refused request changes nothing, the record included.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "ControllerState.h"
#include "SimRequest.h"

namespace qzsim {

// The model's time of one request, read when a handler first needs it: most
// requests (an eFuse byte, a register) never do, and reading the time costs a
// look at the state root.
class RequestContext {
public:
  explicit RequestContext(uint64_t nowMs) : m_nowMs(nowMs) {}
  explicit RequestContext(std::function<uint64_t()> clock) : m_clock(std::move(clock)) {}
  // One request sees one time, however often its handler asks.
  uint64_t nowMs() const {
    if (!m_nowMs) {
      m_nowMs = m_clock();
    }
    return *m_nowMs;
  }

private:
  std::function<uint64_t()> m_clock;
  mutable std::optional<uint64_t> m_nowMs;
};

class RequestDispatcher {
public:
  // True when served; false leaves state and record as they were.
  static bool serve(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context);
  // The served part only: no fault check, no rollback.
  static bool handle(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context);
};

} // namespace qzsim
