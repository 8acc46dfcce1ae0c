// Exclusive advisory locks held for a whole read-change-write: the state
// root's lock file, the folder of a profile file being written. One policy
// for every holder: a lock that cannot be taken fails the change, which is
// then not made at all; nothing is ever changed unlocked, where another
// writer's change could be lost without a word.
#pragma once

namespace qz::posix {

class FileLock {
public:
  // Waits for the exclusive lock on the open file fd, through any signals
  // that arrive meanwhile. 0, or the errno that refused the lock.
  static int lockExclusive(int fd);
};

} // namespace qz::posix
