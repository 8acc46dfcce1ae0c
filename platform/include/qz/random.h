// The C runtime's rand() as the Windows runtime defines it: never seeded by
// the system, values 0 to 32767, one sequence per thread starting at seed 1,
// so every new thread draws the same sequence and test runs repeat exactly.
#pragma once

namespace qz {

constexpr int CRT_RAND_MAX = 0x7FFF;

int crtRand();

// Restarts the calling thread's sequence (srand).
void crtSrand(unsigned int seed);

} // namespace qz
