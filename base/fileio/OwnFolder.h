// A folder a program keeps for itself, below a folder it holds open: opened,
// and made when missing, without following a symbolic link, so that a link
// someone else put in its place is refused instead of leading elsewhere.
#pragma once
#include <string>
#include <vector>
#include <sys/types.h>

#include "FileDescriptor.h"

namespace qz::posix {

class OwnFolder {
public:
  struct Opened {
    FileDescriptor fd{-1};
    // Why it was not opened: the errno, and what sits at the name when that
    // is no folder (S_IFLNK for a link; the errno is ENOTDIR then).
    int error = 0;
    mode_t type = 0;
    bool ok() const { return fd.isOpen(); }
  };

  // name, one part of a path, below the open folder parent; made first (0777
  // less the umask) when create is set and nothing is there.
  static Opened open(int parent, const std::string& name, bool create);
  // The names the open folder holds, "." and ".." left out: 0 or the errno.
  static int list(int folder, std::vector<std::string>& names);
  // Removes all the open folder holds, its folders with what they hold: a
  // link is removed, never followed. 0 or the first errno.
  static int empty(int folder);
};

} // namespace qz::posix
