#include "AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "FileBytes.h"
#include "FileDescriptor.h"
#include "SystemError.h"

namespace qz::posix {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The temporary file beside name: "." + name + "." and six letters or digits,
// made anew in the folder as mkstemp makes its files (never over anything).
FileDescriptor makeTemporary(int folder, const std::string& name, std::string& temp) {
  static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return FileDescriptor(-1);
    }
    temp = "." + name + ".";
    for (const unsigned char byte : random) {
      temp += symbols[byte % (sizeof symbols - 1)];
    }
    FileDescriptor fd(::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.isOpen() || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return FileDescriptor(-1);
}

// Gives the temporary file the name: over what is there, or only where
// nothing is (link refuses an existing name, so a file that appeared
// meanwhile is kept). 0 or the errno.
int putInPlace(int folder, const std::string& temp, const std::string& name, bool keepExisting) {
  if (!keepExisting) {
    return ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
  }
  const int error = ::linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0 ? 0 : errno;
  ::unlinkat(folder, temp.c_str(), 0);
  return error;
}

} // namespace

AtomicFile::Replaced AtomicFile::replace(const std::filesystem::path& path, const Writer& write,
                                         const Placement& placement) {
  const std::filesystem::path folder = folderOf(path);
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.isOpen()) {
    Replaced replaced;
    replaced.error = errno;
    replaced.failure =
        systemError("cannot create", folder / ("." + path.filename().string() + ".XXXXXX"), replaced.error);
    return replaced;
  }
  return replaceAt(fd.get(), folder, path.filename().string(), write, placement);
}

AtomicFile::Replaced AtomicFile::replaceAt(int folder, const std::filesystem::path& folderPath,
                                           const std::string& name, const Writer& write, const Placement& placement) {
  Replaced replaced;
  const auto failed = [&replaced](const std::string& what, const std::filesystem::path& file, int error) {
    replaced.error = error;
    replaced.failure = systemError(what, file, error);
    return replaced;
  };
  // Every step in the one folder held open: the file cannot be made in one
  // folder and named in another that took its place meanwhile.
  std::string temp;
  FileDescriptor fd = makeTemporary(folder, name, temp);
  if (!fd.isOpen()) {
    return failed("cannot create", folderPath / ("." + name + ".XXXXXX"), errno);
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
    ::unlinkat(folder, temp.c_str(), 0);
    return failed("cannot write", folderPath / temp, error);
  }
  if (error = putInPlace(folder, temp, name, placement.keepExisting); error != 0) {
    ::unlinkat(folder, temp.c_str(), 0);
    return failed("cannot replace", folderPath / name, error);
  }
  if (::fsync(folder) != 0) {
    replaced.error = errno;
    replaced.failure = systemError("cannot sync", folderPath, replaced.error);
  }
  return replaced;
}

AtomicFile::Replaced AtomicFile::replace(const std::filesystem::path& path, const std::string& bytes,
                                         const struct stat* previous) {
  return replace(path, writerOf(bytes), placementAfter(previous));
}

AtomicFile::Replaced AtomicFile::replaceAt(int folder, const std::filesystem::path& folderPath,
                                           const std::string& name, const std::string& bytes) {
  return replaceAt(folder, folderPath, name, writerOf(bytes), placementAfter(nullptr));
}

AtomicFile::Writer AtomicFile::writerOf(const std::string& bytes) {
  return [&bytes](int fd) { return FileBytes::writeAll(fd, bytes); };
}

AtomicFile::Placement AtomicFile::placementAfter(const struct stat* previous) {
  return {previous != nullptr ? static_cast<mode_t>(previous->st_mode & 07777) : mode_t{0644}, previous, false};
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
  return fd.isOpen() ? syncFolder(fd.get(), dir, error) : (error = systemError("cannot sync", dir, errno), false);
}

bool AtomicFile::syncFolder(int folder, const std::filesystem::path& dir, std::string& error) {
  if (::fsync(folder) != 0) {
    const int reason = errno;
    error = systemError("cannot sync", dir, reason);
    errno = reason;
    return false;
  }
  return true;
}

} // namespace qz::posix
