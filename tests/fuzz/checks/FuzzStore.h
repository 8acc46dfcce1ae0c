// A state root of the virtual controller in the fuzz folder, for the checks
// of the files the virtual controller keeps there.
#pragma once
#include <string>

#include "StateStore.h"

namespace qzfuzz {

// The store of a new state root, the fuzz folder's `folder`, made with one
// controller; the process ends when it cannot be made.
qzsim::StateStore initializedStore(const std::string& folder);

} // namespace qzfuzz
