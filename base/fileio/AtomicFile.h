// Files replaced atomically: the state files, the INI files behind the
// profile functions, the copies CopyFileW makes. A replacement goes to a
// temporary file beside its target, reaches the disk, is renamed over the
// target, and the folder is synced after the rename, so a crash leaves the old
// bytes or the new ones under the name, and a replacement reported done stays
// done.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qz::posix {

class AtomicFile {
public:
  struct Replaced {
    int error = 0;            // 0, or the errno of the step that failed
    std::string failure;      // that step, its file and the system's reason
    struct stat written {};   // the new file's status, once replaced
    bool ok() const { return error == 0; }
  };
  // What the new file takes, and whether it may take the place of a file.
  struct Placement {
    mode_t mode = 0644;
    // The owner of the file it replaces, kept where allowed: root and the
    // owner's own processes keep it, anyone else's file becomes theirs.
    const struct stat* owner = nullptr;
    // A file already under the name stays; the replacement fails with EEXIST.
    bool keepExisting = false;
  };
  // Fills the open temporary file: 0, or the errno that stops the replacement.
  using Writer = std::function<int(int fd)>;

  // Puts what write writes in place of path's contents.
  static Replaced replace(const std::filesystem::path& path, const Writer& write, const Placement& placement);
  // The same for the file name in the open folder `folder` (at folderPath, for
  // the reasons): every step in that folder, whatever comes to stand at its
  // path meanwhile.
  static Replaced replaceAt(int folder, const std::filesystem::path& folderPath, const std::string& name,
                            const Writer& write, const Placement& placement);
  // Puts bytes in place of path's contents. The new file takes the mode and,
  // where allowed, the owner of previous (the file it replaces); with none,
  // mode 0644.
  static Replaced replace(const std::filesystem::path& path, const std::string& bytes,
                          const struct stat* previous = nullptr);
  // Puts bytes in place of the file name in the open folder, mode 0644.
  static Replaced replaceAt(int folder, const std::filesystem::path& folderPath, const std::string& name,
                            const std::string& bytes);
  // The name of the file whose replacement left a temporary file named name
  // behind; empty when name is not one of replace's temporary files.
  static std::string temporaryTarget(const std::string& name);
  // Makes a rename in dir durable: until the folder is synced, the new name
  // may be lost in a crash even though the file's bytes are on disk.
  static bool syncFolder(const std::filesystem::path& dir, std::string& error);
  // The same for the open folder `folder` (at dir, for the reason).
  static bool syncFolder(int folder, const std::filesystem::path& dir, std::string& error);

private:
  static Writer writerOf(const std::string& bytes);
  static Placement placementAfter(const struct stat* previous);
};

} // namespace qz::posix
