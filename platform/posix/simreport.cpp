#include "qz/win32.h"
#include "qz/posix/simreport.h"
#include "qz/posix/subsystem.h"
#include "qz/posix/utf8.h"

#include <cstdio>
#include <unistd.h>
#include <mutex>
#include <string>

#include "FileBytes.h"
#include "SimApi.h"

namespace qz::posix {

namespace {

// False for the reason told last: the many requests of one failing command
// give one line, and a problem that comes back after another is told again.
bool notToldLast(const std::string& reason) {
  static std::mutex mutex;
  static std::string last;
  std::lock_guard<std::mutex> lock(mutex);
  if (reason == last) {
    return false;
  }
  last = reason;
  return true;
}

} // namespace

void reportUnusableRoot(const std::string& reason) {
  const std::string line = "qz6295-sim: " + reason;
  if (!notToldLast(line)) {
    return;
  }
  const DWORD savedError = GetLastError();
  OutputDebugStringW(qz::fromUtf8(line).c_str());
  if (programHasConsole()) {
    // Straight to the descriptor: standard error may be a wide stream already.
    std::fflush(stdout);  // after what the program said so far
    const std::string text = line + "\n";
    (void)qz::posix::FileBytes::writeAll(STDERR_FILENO, text);
  }
  SetLastError(savedError);
}

} // namespace qz::posix

// Named by the link (platform/CMakeLists.txt), so that every program takes
// this file in and its stand-ins report from their first call.
extern "C" {
extern const bool qz_unusable_root_reported;
const bool qz_unusable_root_reported = [] {
  qzsim::SimApi::setFailureHook(qz::posix::reportUnusableRoot);
  return true;
}();
}
