// Whole files and whole buffers through POSIX descriptors, however the system
// splits a read or a write. The one place the stand-ins and the virtual
// controller read and write the bytes of a file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qz::posix {

class FileBytes {
public:
  // The whole file at path; false with errno set when it cannot be read.
  static bool read(const std::filesystem::path& path, std::string& bytes);
  // What is left of the open file fd, sized once for expectedSize bytes (a
  // file that grew since is read to its end too, up to maxSize bytes: EFBIG
  // past them). 0 or the errno.
  static int readAll(int fd, off_t expectedSize, std::string& bytes, size_t maxSize = SIZE_MAX);
  // All of bytes to fd: 0 or the errno.
  static int writeAll(int fd, std::string_view bytes);
  // What is left of from, to its end, onto to: 0 or the errno.
  static int copyAll(int from, int to);
};

} // namespace qz::posix
