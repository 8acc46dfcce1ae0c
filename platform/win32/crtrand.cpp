#include "qz/random.h"

#include <cstdlib>

namespace qz {

// The runtime keeps the state per thread and starts every thread at seed 1.
int crtRand() { return std::rand(); }

void crtSrand(unsigned int seed) { std::srand(seed); }

} // namespace qz
