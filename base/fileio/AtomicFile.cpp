#include "AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "FileBytes.h"
#include "FileDescriptor.h"
#include "SystemError.h"

namespace qz::posix {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Gives the temporary file the name: over what is there, or only where
// nothing is (link refuses an existing name, so a file that appeared
// meanwhile is kept). 0 or the errno.
int putInPlace(const std::string& temp, const std::filesystem::path& path, bool keepExisting) {
  if (!keepExisting) {
    return ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  const int error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
  ::unlink(temp.c_str());
  return error;
}

} // namespace

AtomicFile::Replaced AtomicFile::replace(const std::filesystem::path& path, const Writer& write,
                                         const Placement& placement) {
  Replaced replaced;
  const auto failed = [&replaced](const std::string& what, const std::filesystem::path& file, int error) {
    replaced.error = error;
    replaced.failure = systemError(what, file, error);
    return replaced;
  };
  const std::filesystem::path folder = folderOf(path);
  const std::filesystem::path pattern = folder / ("." + path.filename().string() + ".XXXXXX");
  std::string temp = pattern.string();
  FileDescriptor fd(::mkstemp(temp.data()));
  if (!fd.isOpen()) {
    return failed("cannot create", pattern, errno);
  }
  ::fchmod(fd.get(), placement.mode);
  if (placement.owner != nullptr) {
    [[maybe_unused]] const int kept = ::fchown(fd.get(), placement.owner->st_uid, placement.owner->st_gid);
  }
  // On disk before the rename, so a crash leaves the old bytes or the new
  // ones, never an empty file under the name.
  int error = write(fd.get());
  if (error == 0 && ::fsync(fd.get()) != 0) {
    error = errno;
  }
  if (error == 0 && ::fstat(fd.get(), &replaced.written) != 0) {
    error = errno;
  }
  if (const int closed = fd.close(); closed != 0 && error == 0) {
    error = closed;
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return failed("cannot write", temp, error);
  }
  if (error = putInPlace(temp, path, placement.keepExisting); error != 0) {
    ::unlink(temp.c_str());
    return failed("cannot replace", path, error);
  }
  if (!syncFolder(folder, replaced.failure)) {
    replaced.error = errno;
  }
  return replaced;
}

AtomicFile::Replaced AtomicFile::replace(const std::filesystem::path& path, const std::string& bytes,
                                         const struct stat* previous) {
  const Placement placement{previous != nullptr ? static_cast<mode_t>(previous->st_mode & 07777) : mode_t{0644},
                            previous, false};
  return replace(path, [&bytes](int fd) { return FileBytes::writeAll(fd, bytes); }, placement);
}

std::string AtomicFile::temporaryTarget(const std::string& name) {
  // "." + target + ".XXXXXX", the suffix as mkstemp fills it in.
  constexpr size_t SUFFIX = 7;
  if (name.size() <= 1 + SUFFIX || name[0] != '.' || name[name.size() - SUFFIX] != '.') {
    return "";
  }
  const bool filled = std::all_of(name.end() - SUFFIX + 1, name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  return filled ? name.substr(1, name.size() - 1 - SUFFIX) : "";
}

bool AtomicFile::syncFolder(const std::filesystem::path& dir, std::string& error) {
  const FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.isOpen() || ::fsync(fd.get()) != 0) {
    const int reason = errno;
    error = systemError("cannot sync", dir, reason);
    errno = reason;
    return false;
  }
  return true;
}

} // namespace qz::posix
