// What the virtual driver does when its controller is enabled (started):
// a new driver instance (links opened before no longer serve), the newest
// patch items applied to the GMAC registers, the PHY back on
// auto-negotiation, diagnostic state and test modes ended, the burned LED
// values put in force: the LED simulation file's, else those of the block in
// force (LED mode custom), else the controller's defaults. The file is taken
// only from the root's own drivers folder, never through a link.
#pragma once
#include <cstdint>
#include <string>

#include "ControllerState.h"
#include "SimRoot.h"

namespace qzsim {

class DriverStartup {
public:
  // False, with the reason in failure and the state as it was, when the
  // drivers folder is not the root's own.
  static bool run(ControllerState& state, const SimRoot& root, uint64_t nowMs, std::string& failure);
  static void applyPatchItems(ControllerState& state);
};

} // namespace qzsim
