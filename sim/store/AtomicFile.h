// Whole files read at once and replaced atomically: the state files and the
// INI files behind the profile functions. A replacement goes to a temporary
// file beside its target, reaches the disk, is renamed over the target, and
// the folder is synced after the rename, so a crash leaves the old bytes or
// the new ones under the name, and a replacement reported done stays done.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace qzsim {

class AtomicFile {
public:
  // The whole file at path; false with errno set when it cannot be read.
  static bool read(const std::filesystem::path& path, std::string& bytes);
  // What is left of the open file fd, sized once for expectedSize bytes (a
  // file that grew since is read to its end too). 0 or the errno.
  static int readAll(int fd, off_t expectedSize, std::string& bytes);
  // All of bytes to fd, however the system splits the write: 0 or the errno.
  static int writeAll(int fd, std::string_view bytes);

  struct Replaced {
    int error = 0;            // 0, or the errno of the step that failed
    std::string failure;      // that step, its file and the system's reason
    struct stat written {};   // the new file's status, once replaced
    bool ok() const { return error == 0; }
  };
  // Puts bytes in place of path's contents. The new file takes the mode and,
  // where allowed, the owner of previous (the file it replaces); with none,
  // mode 0644.
  static Replaced replace(const std::filesystem::path& path, const std::string& bytes,
                          const struct stat* previous = nullptr);
  // The name of the file whose replacement left a temporary file named name
  // behind; empty when name is not one of replace's temporary files.
  static std::string temporaryTarget(const std::string& name);
  // Makes a rename in dir durable: until the folder is synced, the new name
  // may be lost in a crash even though the file's bytes are on disk.
  static bool syncFolder(const std::filesystem::path& dir, std::string& error);
};

} // namespace qzsim
