// The virtual driver's answer to each of the 32 control codes: what it reads
// from the record, what it changes in the model and what it writes back.
// Fields a code does not use are ignored (Loopwarden sends width 0 where the
// library sends 4). A refused request changes nothing, the record included.
#pragma once
#include <cstdint>

#include "ControllerState.h"
#include "SimRequest.h"

namespace qzsim {

struct RequestContext {
  uint64_t nowMs = 0;
};

class RequestDispatcher {
public:
  // True when served; false leaves state and record as they were.
  static bool serve(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context);
  // The served part only: no fault check, no rollback.
  static bool handle(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context);
};

} // namespace qzsim
