// Sleep on the virtual controller's clock. With QZ6295_SIM_SLEEP=virtual in
// the environment a Sleep returns at once and moves the model's time on by the
// same amount instead (the clock of `qzsim clock`), so that tests run the
// system's fixed waits (5 s link polls, 1 s pauses) and the model's delays
// without waiting for them. Unset, Sleep sleeps.
#pragma once
#include "qz/posix/types.h"

namespace qz::posix {

// True when the sleep was taken on the model's clock.
bool sleepOnSimClock(DWORD milliseconds);

} // namespace qz::posix
