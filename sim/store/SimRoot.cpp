#include "SimRoot.h"

#include <string>

#include "qz/posix/stateroot.h"

namespace qzsim {

std::filesystem::path SimRoot::defaultPath() { return qz::stateRoot(); }

std::filesystem::path SimRoot::controllerFile(int id) const {
  return controllersDir() / (std::to_string(id) + ".json");
}

} // namespace qzsim
