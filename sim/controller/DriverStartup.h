// What the virtual driver does when its controller is enabled (started):
// a new driver instance (links opened before no longer serve), the newest
// patch items applied to the GMAC registers, the PHY back on
// auto-negotiation, diagnostic state and test modes ended, the burned LED
// block put in force when the LED mode is custom.
#pragma once
#include <cstdint>

#include "ControllerState.h"
#include "SimRoot.h"

namespace qzsim {

class DriverStartup {
public:
  static void run(ControllerState& state, const SimRoot& root, uint64_t nowMs);
  static void applyPatchItems(ControllerState& state);
};

} // namespace qzsim
