// Where the virtual controller keeps its state: QZ6295_SIM_ROOT, else
// $XDG_STATE_HOME/qz6295-sim, else ~/.local/state/qz6295-sim.
//
// The root may be one that others can write (a root under /tmp): its own
// folders are opened below it one part at a time, never through a symbolic
// link, so that no program makes, empties or writes a file elsewhere on
// their account. The root itself may be a link: the user chose it.
#pragma once
#include <filesystem>
#include <string>

#include "FileDescriptor.h"

namespace qzsim {

class SimRoot {
public:
  static std::filesystem::path defaultPath();
  SimRoot() : SimRoot(defaultPath()) {}
  explicit SimRoot(std::filesystem::path path) : m_path(std::move(path)) {}

  // The root's own folders, relative to it.
  static constexpr const char* CONTROLLERS = "controllers";
  static constexpr const char* SYSTEM_DIR = "system32";
  static constexpr const char* DRIVERS_DIR = "system32/drivers";
  static constexpr const char* NAMED_OBJECTS_DIR = "objects";
  static constexpr const char* WIRE_DIR = "wire";

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path controllersDir() const { return m_path / CONTROLLERS; }
  std::filesystem::path controllerFile(int id) const;
  static std::string controllerFileName(int id);
  std::filesystem::path lockFile() const { return m_path / ".lock"; }
  std::filesystem::path devicesFile() const { return m_path / "devices.json"; }
  std::filesystem::path clockFile() const { return m_path / "clock.json"; }
  // The system directory of the programs (system32; drivers/ below it).
  std::filesystem::path systemDir() const { return m_path / SYSTEM_DIR; }
  // The lock files behind the programs' named kernel objects (mutexes).
  std::filesystem::path namedObjectsDir() const { return m_path / NAMED_OBJECTS_DIR; }

  // A folder of the root as it was opened: its descriptor, or why not.
  struct Folder {
    qz::posix::FileDescriptor fd;
    std::string failure;   // the folder and the reason, for the user
    int error = 0;         // the system's errno (ENOENT: the folder is not there)
    bool notOwn = false;   // something that is not the root's own folder (a link, a file) stands there
    bool ok() const { return fd.isOpen(); }
  };

  // The root folder, made when missing (create); none with the system's
  // reason in error.
  qz::posix::FileDescriptor openRoot(bool create, int& error) const;
  // A folder of the root (relative: "controllers", "system32/drivers"), each
  // part opened below the one before it without following a link and, with
  // create, made when missing.
  Folder openFolder(int root, const std::filesystem::path& relative, bool create) const;
  // The same from the root's path.
  Folder openFolder(const std::filesystem::path& relative, bool create) const;

private:
  std::filesystem::path m_path;
};

} // namespace qzsim
