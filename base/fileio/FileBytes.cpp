/*
 * Moves whole buffers and files through descriptors by looping over the system's partial reads and
 * writes, retrying on EINTR and returning any other errno. read sizes its string from fstat and
 * hands it to readAll, and copyAll passes each chunk to writeAll.
 */
#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileDescriptor.h"

namespace qz::posix {

int FileBytes::writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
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

int FileBytes::readAll(int fd, off_t expectedSize, std::string& bytes, size_t maxSize) {
  // The string is sized once from the expected size, capped at maxSize. A negative size counts as
  // zero, so every byte then comes through the spare buffer.
  bytes.resize(std::min(static_cast<size_t>(expectedSize > 0 ? expectedSize : 0), maxSize));
  size_t done = 0;
  char more[65536];
  for (;;) {
    // Once the sized string is full, reads go to the 64 KiB buffer, so a file that grew since
    // fstat is still read to its end.
    const bool full = done == bytes.size();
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
      // done never exceeds maxSize here, so the subtraction cannot wrap. For example, with maxSize
      // 100 and done 90, a 20-byte read gives EFBIG.
      if (static_cast<size_t>(n) > maxSize - done) {
        bytes.clear();
        return EFBIG;
      }
      bytes.append(more, static_cast<size_t>(n));
    }
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return 0;
}

bool FileBytes::read(const std::filesystem::path& path, std::string& bytes) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) {
    return false;
  }
  struct stat info {};
  const int error = ::fstat(fd.get(), &info) == 0 ? readAll(fd.get(), info.st_size, bytes) : errno;
  // errno carries readAll's result as well, and it survives the descriptor's destructor, which
  // restores errno.
  errno = error;
  return error == 0;
}

int FileBytes::copyAll(int from, int to) {
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t n = ::read(from, chunk.data(), chunk.size());
    if (n == 0) {
      return 0;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (const int error = writeAll(to, std::string_view(chunk.data(), static_cast<size_t>(n))); error != 0) {
      return error;
    }
  }
}

} // namespace qz::posix
