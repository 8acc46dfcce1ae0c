/*
 * Builds the link probe for one controller as a closure that compares the marks of the
 * controller's state file and the model clock with those of its last read. While both match and
 * the link was up, it answers up without reading. Otherwise it loads the controller from the state
 * store and takes the link as the driver being enabled and the PHY linking at the clock's current
 * time.
 */
#include "WireLinkProbe.h"

#include <memory>

#include "ControllerState.h"
#include "FileMark.h"
#include "StateStore.h"

namespace qzsim {

using qz::posix::FileMark;

namespace {

struct ProbeCache {
  bool up = false;
  FileMark controller;
  FileMark clock;
};

} // namespace

LinkProbe makeWireLinkProbe(const SimRoot& root, int controller) {
  // Shared so that every copy of the returned function keeps one cache.
  auto cache = std::make_shared<ProbeCache>();
  return [root, controller, cache]() {
    const FileMark controllerMark = FileMark::of(root.controllerFile(controller));
    const FileMark clockMark = FileMark::of(root.clockFile());
    if (cache->up && controllerMark == cache->controller && clockMark == cache->clock) {
      return true;
    }
    StateStore store(root);
    StateStore::Session session = store.open();
    ControllerState state;
    if (!session.ok() || !session.load(controller, state)) {
      cache->up = false;
      return false;
    }
    cache->up = state.driver.enabled && state.phy.link(session.clock().nowMs()).up;
    // Marks taken before the read: a change meanwhile is seen at the next frame.
    cache->controller = controllerMark;
    cache->clock = clockMark;
    return cache->up;
  };
}

} // namespace qzsim
