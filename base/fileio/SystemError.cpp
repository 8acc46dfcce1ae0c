/*
 * Words the reasons the file code reports, such as "cannot read /x: No such file or directory" or
 * "/x is a FIFO, not a state file".
 */
#include "SystemError.h"

#include <cstring>
#include <sys/stat.h>

namespace qz::posix {

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

const char* typeName(mode_t type) {
  switch (type & S_IFMT) {
  case S_IFLNK:
    return "a symbolic link";
  case S_IFIFO:
    return "a FIFO";
  case S_IFCHR:
  case S_IFBLK:
    return "a device";
  case S_IFDIR:
    return "a folder";
  case S_IFSOCK:
    return "a socket";
  default:
    // Only S_IFREG, and type bits outside the listed cases (0 among them), fall through to here.
    return "a regular file";
  }
}

std::string refusedAs(const std::filesystem::path& path, mode_t type, const std::string& wanted) {
  return path.string() + " is " + typeName(type) + ", not " + wanted;
}

} // namespace qz::posix
