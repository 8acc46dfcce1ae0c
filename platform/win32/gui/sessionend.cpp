#include "qz/sessionend.h"

namespace qz {

// Windows sends the windows their end-of-session messages, which the toolkit
// turns into its own ending.
void onSessionEnd(std::function<void()>) {}

} // namespace qz
