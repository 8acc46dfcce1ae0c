// Why the virtual controller's state root cannot be used. The stand-ins fail
// as Windows would (the programs print their own failure texts); this tells
// the user which file to mend and why.
#pragma once
#include <string>

namespace qz::posix {

// Writes "qz6295-sim: <reason>" to the debug channel and, in a console
// program, as one line to standard error; the reason told last is not told
// again. The virtual controller's failure hook from before main, so every
// call a stand-in makes into it reports this way; a stand-in calls it itself
// for a reason it found itself (a folder it cannot make).
void reportUnusableRoot(const std::string& reason);

} // namespace qz::posix
