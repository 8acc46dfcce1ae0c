// The PHY model's link as the virtual wire asks for it, once per frame: the
// wire carries frames only while the controller is enabled and its PHY links.
#pragma once
#include "SimRoot.h"
#include "WireReflector.h"

namespace qzsim {

// A probe for one controller of a state root. A link that is up stays up
// until the controller's state or the model's clock changes, so the common
// case costs two stat calls; a link that is down is asked again every time.
LinkProbe makeWireLinkProbe(const SimRoot& root, int controller);

} // namespace qzsim
