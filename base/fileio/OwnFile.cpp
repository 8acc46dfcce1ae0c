#include "OwnFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "FileBytes.h"
#include "FileDescriptor.h"
#include "SystemError.h"

namespace qz::posix {

namespace {

using Outcome = OwnFile::Reading::Outcome;

OwnFile::Reading outcome(Outcome what, int error = 0, mode_t type = 0) { return {what, error, type}; }

// The open file fd, opened without waiting, when it is regular and small enough.
OwnFile::Reading readOpenFile(int fd, size_t maxSize, std::string& bytes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return outcome(Outcome::Failed, errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return outcome(Outcome::NotAFile, 0, status.st_mode & S_IFMT);
  }
  if (status.st_size < 0 || static_cast<size_t>(status.st_size) > maxSize) {
    return outcome(Outcome::TooLarge);
  }
  // A regular file reads the same without the flag; reads then wait as usual.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (const int error = FileBytes::readAll(fd, status.st_size, bytes, maxSize); error != 0) {
    return error == EFBIG ? outcome(Outcome::TooLarge) : outcome(Outcome::Failed, error);
  }
  return outcome(Outcome::Read);
}

} // namespace

std::string OwnFile::Reading::reason(const std::filesystem::path& path, const std::string& wanted) const {
  switch (outcome) {
  case Outcome::Read:
    return "";
  case Outcome::NotAFile:
    return refusedAs(path, type, wanted);
  case Outcome::TooLarge:
    return path.string() + " is larger than " + wanted + " can be";
  case Outcome::Missing:
    return systemError("cannot read", path, ENOENT);
  case Outcome::Failed:
    break;
  }
  return systemError("cannot read", path, error);
}

OwnFile::Reading OwnFile::read(int folder, const std::string& name, size_t maxSize, std::string& bytes) {
  // Not waiting: a FIFO with no writer would hold the reader for good, and
  // the lock of whatever the reader holds with it.
  const FileDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    const int error = errno;
    if (error == ENOENT) {
      return outcome(Outcome::Missing, error);
    }
    // O_NOFOLLOW refuses a link (ELOOP), a socket opens as none (ENXIO): say what is there.
    if (struct stat status {};
        ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode)) {
      return outcome(Outcome::NotAFile, error, status.st_mode & S_IFMT);
    }
    return outcome(Outcome::Failed, error);
  }
  return readOpenFile(fd.get(), maxSize, bytes);
}

} // namespace qz::posix
