/*
 * Keeps the last error per thread and serves sleeps and tick counts; Sleep tries the simulated
 * clock first and waits on the real one only when that declines.
 */
#include "qz/win32.h"
#include "qz/posix/simsleep.h"

#include <chrono>
#include <thread>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

void Sleep(DWORD milliseconds) {
  if (!qz::posix::sleepOnSimClock(milliseconds)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits, so this count wraps to zero every 2^32 milliseconds.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
