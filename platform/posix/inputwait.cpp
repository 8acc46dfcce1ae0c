#include "qz/platform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qz {
namespace {

constexpr int LOOK_INTERVAL_MS = 50;

} // namespace

// Standard input is read through stdio nowhere before this wait, so nothing
// waits in its buffer that the descriptor would not show.
bool waitForInputCharacter(const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, LOOK_INTERVAL_MS);
    // Readable, at its end or no descriptor at all: getchar does not block.
    if (ready > 0 || (ready < 0 && errno != EINTR)) {
      std::getchar();
      return true;
    }
  }
  return false;
}

} // namespace qz
