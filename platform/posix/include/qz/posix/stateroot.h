// Where the virtual controller keeps its state: QZ6295_SIM_ROOT, else
// $XDG_STATE_HOME/qz6295-sim, else ~/.local/state/qz6295-sim. Header-only so
// the virtual controller and the platform stand-ins share one rule without a
// link dependency between them.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace qz {

inline std::filesystem::path stateRoot() {
  auto nonEmpty = [](const char* name) -> const char* {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
  };
  if (const char* root = nonEmpty("QZ6295_SIM_ROOT")) {
    return root;
  }
  if (const char* state = nonEmpty("XDG_STATE_HOME")) {
    return std::filesystem::path(state) / "qz6295-sim";
  }
  std::filesystem::path home;
  if (const char* h = nonEmpty("HOME")) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  } else {
    home = "/tmp";
  }
  return home / ".local" / "state" / "qz6295-sim";
}

} // namespace qz
