// Why the last call of this thread into the virtual controller failed
// (SimApi::lastError): recorded where a store session fails, so the
// stand-ins can tell the user which file to mend and why.
#pragma once
#include <string>

#include "SimApi.h"
#include "StateStore.h"

namespace qzsim {

// The status of a session that could not be opened, load or save, its reason
// recorded: NotFound for a controller that has no file, else Unavailable.
SimStatus storeFailure(const StateStore::Session& session);

const std::string& lastFailure();

} // namespace qzsim
