#include "qz/random.h"

#include <cstdint>

namespace {
// The Windows runtime's generator, so that test frames match those the Windows
// build sends, frame for frame.
thread_local uint32_t t_randState = 1;
} // namespace

namespace qz {

int crtRand() {
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<int>((t_randState >> 16) & CRT_RAND_MAX);
}

void crtSrand(unsigned int seed) { t_randState = seed; }

} // namespace qz
