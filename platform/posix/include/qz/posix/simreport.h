// Why the virtual controller's state root cannot be used. The stand-ins fail
// as Windows would (the programs print their own failure texts); this tells
// the user which file to mend and why.
#pragma once
#include <string>

#include "SimApi.h"

namespace qz::posix {

// Passes status on; when it says the state root cannot be used, first writes
// "qz6295-sim: <reason>" to the debug channel and, in a console program, as one
// line to standard error. The reason told last is not told again.
qzsim::SimStatus reportUnusableRoot(qzsim::SimStatus status);
// The same for a reason a stand-in found itself (a folder it cannot make).
void reportUnusableRoot(const std::string& reason);

} // namespace qz::posix
