// The register poll shared by the PHY and GMAC managers.
#pragma once
#include <atomic>
#include <cstdint>

#include "ResultCode.h"
#include "qz/win32.h"

// Reads at once and then every `pollMs` until `done` holds or `timeoutMs` is
// used up: at most ceil(timeoutMs / pollMs) reads. A limit of 0 reads nothing
// and gives RESULT_NOT_APPLICABLE; a failed read is returned at once; running
// out of time is not an error. A zero interval is taken as 1 ms so that a
// condition that never holds cannot spin forever. A set `stop` (when given)
// ends the wait at its next poll as if its time were up: whoever stops a test
// does not wait out a link that may never come.
template <class Read, class Done>
ResultCode pollUntil(uint32_t timeoutMs, uint32_t pollMs, Read read, Done done,
                     const std::atomic<bool>* stop = nullptr) {
  if (timeoutMs == 0) {
    return RESULT_NOT_APPLICABLE;
  }
  const uint32_t interval = pollMs == 0 ? 1 : pollMs;
  uint64_t elapsed = 0;
  do {
    const ResultCode status = read();
    if (status != RESULT_OK) {
      return status;
    }
    if (done() || (stop != nullptr && *stop)) {
      return RESULT_OK;
    }
    Sleep(interval);
    elapsed += interval;
  } while (elapsed < timeoutMs);
  return RESULT_OK;
}
