// An open file descriptor that one object owns and closes when it goes.
#pragma once
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace qz::posix {

class FileDescriptor {
public:
  // fd, or -1 for none.
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor() : m_fd(-1) {}
  // Leaves errno as it was: a caller's failure, set before the descriptor
  // goes, is what the caller reports.
  ~FileDescriptor() {
    const int saved = errno;
    close();
    errno = saved;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      m_fd = other.release();
    }
    return *this;
  }
  int get() const { return m_fd; }
  bool isOpen() const { return m_fd >= 0; }
  // Closes it now: 0, or the errno of a close that failed (a write the
  // system had not finished may show only there). It is closed either way.
  int close() {
    if (m_fd < 0) {
      return 0;
    }
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
  }

private:
  int release() { return std::exchange(m_fd, -1); }

  int m_fd;
};

} // namespace qz::posix
