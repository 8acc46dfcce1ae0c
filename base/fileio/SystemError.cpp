#include "SystemError.h"

#include <cstring>

namespace qz::posix {

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

} // namespace qz::posix
