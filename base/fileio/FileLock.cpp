/*
 * Takes flock's exclusive lock, retrying whenever a signal interrupts the wait.
 */
#include "FileLock.h"

#include <cerrno>
#include <sys/file.h>

namespace qz::posix {

int FileLock::lockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

} // namespace qz::posix
