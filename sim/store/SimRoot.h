// Where the virtual controller keeps its state: QZ6295_SIM_ROOT, else
// $XDG_STATE_HOME/qz6295-sim, else ~/.local/state/qz6295-sim.
#pragma once
#include <filesystem>

namespace qzsim {

class SimRoot {
public:
  static std::filesystem::path defaultPath();
  SimRoot() : SimRoot(defaultPath()) {}
  explicit SimRoot(std::filesystem::path path) : m_path(std::move(path)) {}

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path controllersDir() const { return m_path / "controllers"; }
  std::filesystem::path controllerFile(int id) const;
  std::filesystem::path lockFile() const { return m_path / ".lock"; }
  std::filesystem::path devicesFile() const { return m_path / "devices.json"; }
  std::filesystem::path clockFile() const { return m_path / "clock.json"; }
  // The system directory of the programs (system32; drivers/ below it).
  std::filesystem::path systemDir() const { return m_path / "system32"; }
  // The lock files behind the programs' named kernel objects (mutexes).
  std::filesystem::path namedObjectsDir() const { return m_path / "objects"; }

private:
  std::filesystem::path m_path;
};

} // namespace qzsim
