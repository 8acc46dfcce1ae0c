// An open file descriptor that one object owns and closes when it goes.
#pragma once
#include <unistd.h>

namespace qz::posix {

class FileDescriptor {
public:
  // fd, or -1 for none.
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

private:
  int m_fd;
};

} // namespace qz::posix
