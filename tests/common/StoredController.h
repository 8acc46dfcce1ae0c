// One controller of the virtual controller's store, loaded or changed under
// the store's lock, for tests that set up or inspect the model directly.
#pragma once
#include <stdexcept>

#include "ControllerState.h"
#include "StateStore.h"

namespace qztest {

// Loads, changes and saves one controller under the store's lock.
template <class Change>
inline void editController(int id, Change change) {
  qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
  qzsim::ControllerState state;
  if (!session.load(id, state)) {
    throw std::runtime_error(session.error());
  }
  change(state);
  if (!session.save(state)) {
    throw std::runtime_error(session.error());
  }
}

inline qzsim::ControllerState loadController(int id) {
  qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
  qzsim::ControllerState state;
  if (!session.load(id, state)) {
    throw std::runtime_error(session.error());
  }
  return state;
}

} // namespace qztest
