/*
 * Splits at the last '/': "a/b" gives "a", "/b" gives "/", and "b" gives ".".
 */
#include "DirectoryOf.h"

namespace qz::posix {

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace qz::posix
