/*
 * Makes a state root in the fuzz folder holding one controller, and aborts the process when it
 * cannot be made.
 */
#include "FuzzStore.h"

#include <cstdlib>

#include "FuzzFolder.h"

namespace qzfuzz {

qzsim::StateStore initializedStore(const std::string& folder) {
  qzsim::StateStore store(qzsim::SimRoot(FuzzFolder::path() / folder));
  if (!store.open().initialize(1)) {
    std::abort();
  }
  return store;
}

} // namespace qzfuzz
