// Why the last call of this thread into the virtual controller failed
// (SimApi::lastError): recorded where a store session fails, so the
// stand-ins can tell the user which file to mend and why. A call that fails
// because the state root cannot be used also tells the failure hook
// (SimApi::setFailureHook), once, with that reason.
#pragma once
#include <string>

#include "SimApi.h"
#include "StateStore.h"

namespace qzsim {

// The status of a session that could not be opened, load or save, its reason
// recorded: NotFound for a controller that has no file, else Unavailable,
// which the failure hook is told.
SimStatus storeFailure(const StateStore::Session& session);
// The same without telling the hook, for a failure the call may still get
// past (another controller may answer).
SimStatus noteFailure(const StateStore::Session& session);
// Tells the hook the failure noted last: the call ends Unavailable.
SimStatus unusableRoot();
// Notes reason as the failure and tells the hook: the call ends Unavailable.
SimStatus unusableRoot(const std::string& reason);

const std::string& lastFailure();
void setFailureHook(SimApi::FailureHook hook);

} // namespace qzsim
