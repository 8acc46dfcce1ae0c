#include "SimRoot.h"

#include <cstdlib>
#include <string>
#include <pwd.h>
#include <unistd.h>

namespace qzsim {

namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

} // namespace

std::filesystem::path SimRoot::defaultPath() {
  if (const char* root = nonEmptyVariable("QZ6295_SIM_ROOT")) {
    return root;
  }
  if (const char* state = nonEmptyVariable("XDG_STATE_HOME")) {
    return std::filesystem::path(state) / "qz6295-sim";
  }
  std::filesystem::path home;
  if (const char* h = nonEmptyVariable("HOME")) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  } else {
    home = "/tmp";
  }
  return home / ".local" / "state" / "qz6295-sim";
}

std::filesystem::path SimRoot::controllerFile(int id) const {
  return controllersDir() / (std::to_string(id) + ".json");
}

} // namespace qzsim
