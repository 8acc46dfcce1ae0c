/*
 * Reads whole files and replaces them atomically. read sizes its buffer from fstat and readAll
 * fills it. replace writes with writeAll into a mkstemp file beside the target, syncs it, renames
 * it over the target, then calls syncFolder. temporaryTarget recognises the names replace's
 * temporary files get, so leftovers from a killed writer can be found.
 */
#include "AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qzsim {

namespace {

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

} // namespace

int AtomicFile::writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked; the loop continues from done, and on EINTR it retries
    // without counting anything.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int AtomicFile::readAll(int fd, off_t expectedSize, std::string& bytes) {
  bytes.resize(static_cast<size_t>(expectedSize > 0 ? expectedSize : 0));
  size_t done = 0;
  char more[65536];
  for (;;) {
    const bool full = done == bytes.size();
    // Once the sized buffer is full, reads go to a 64 KiB side buffer and are appended, so a file
    // that grew after fstat is still read to its end. A read of 0 bytes ends the loop.
    const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n == 0) {
      break;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (full) {
      bytes.append(more, static_cast<size_t>(n));
    }
    done += static_cast<size_t>(n);
  }
  // Trims to what was read, so a file that shrank after fstat leaves no zero bytes at the end.
  bytes.resize(done);
  return 0;
}

bool AtomicFile::read(const std::filesystem::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  const int error = ::fstat(fd, &info) == 0 ? readAll(fd, info.st_size, bytes) : errno;
  ::close(fd);
  // close may change errno, so the read's reason is put back for callers of read.
  errno = error;
  return error == 0;
}

AtomicFile::Replaced AtomicFile::replace(const std::filesystem::path& path, const std::string& bytes,
                                         const struct stat* previous) {
  Replaced replaced;
  const auto failed = [&replaced](const std::string& what, const std::filesystem::path& file, int error) {
    replaced.error = error;
    replaced.failure = systemError(what, file, error);
    return replaced;
  };
  const std::filesystem::path folder = folderOf(path);
  // Example: target /s/1.json gives pattern /s/.1.json.XXXXXX, in the same folder, so the rename
  // stays on one file system.
  const std::filesystem::path pattern = folder / ("." + path.filename().string() + ".XXXXXX");
  std::string temp = pattern.string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return failed("cannot create", pattern, errno);
  }
  if (previous != nullptr) {
    ::fchmod(fd, previous->st_mode & 07777);
    // Root and the owner's own processes keep the owner; anyone else's
    // replacement becomes theirs, as with any editor.
    [[maybe_unused]] const int kept = ::fchown(fd, previous->st_uid, previous->st_gid);
  } else {
    ::fchmod(fd, 0644);
  }
  // On disk before the rename, so a crash leaves the old bytes or the new
  // ones, never an empty file under the name.
  int error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
  }
  if (error == 0 && ::fstat(fd, &replaced.written) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return failed("cannot write", temp, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return failed("cannot replace", path, error);
  }
  // The rename has already happened here, but a failed folder sync still makes the result an
  // error, carrying syncFolder's message.
  if (!syncFolder(folder, replaced.failure)) {
    replaced.error = errno;
  }
  return replaced;
}

std::string AtomicFile::temporaryTarget(const std::string& name) {
  // "." + target + ".XXXXXX", the suffix as mkstemp fills it in.
  constexpr size_t SUFFIX = 7;
  // Example: ".1.json.a1B2c3" (14 characters) has '.' at 0 and at 7 and six alphanumerics after
  // it, so it gives "1.json". A name of eight characters or fewer can hold no target.
  if (name.size() <= 1 + SUFFIX || name[0] != '.' || name[name.size() - SUFFIX] != '.') {
    return "";
  }
  const bool filled = std::all_of(name.end() - SUFFIX + 1, name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  return filled ? name.substr(1, name.size() - 1 - SUFFIX) : "";
}

bool AtomicFile::syncFolder(const std::filesystem::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // errno is saved before close can overwrite it and restored, because replace reads errno after a
  // false return.
  if (fd < 0 || ::fsync(fd) != 0) {
    const int reason = errno;
    error = systemError("cannot sync", dir, reason);
    if (fd >= 0) {
      ::close(fd);
    }
    errno = reason;
    return false;
  }
  ::close(fd);
  return true;
}

} // namespace qzsim
