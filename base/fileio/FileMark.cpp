/*
 * Builds marks from a stat result, from a path (following links), or from a name in an open folder
 * (not following them). Times are turned into nanoseconds since the epoch.
 */
#include "FileMark.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace qz::posix {

namespace {
// For example, 1 s and 500'000'000 ns give 1'500'000'000.
int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }
} // namespace

FileMark FileMark::of(const struct stat& st) {
  return {true,         static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
          nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

FileMark FileMark::of(const std::filesystem::path& path, int& statErrno) {
  struct stat st{};
  statErrno = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  return statErrno == 0 ? of(st) : FileMark{};
}

FileMark FileMark::of(int folder, const std::string& name, int& statErrno) {
  struct stat st{};
  statErrno = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  return statErrno == 0 ? of(st) : FileMark{};
}

FileMark FileMark::of(const std::filesystem::path& path) {
  int statErrno = 0;
  return of(path, statErrno);
}

int64_t FileMark::nowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

bool FileMark::settledAt(int64_t checkedNs, int64_t windowNs) const {
  // The comparison is strict. With a 100 ms window checked at t, a file modified exactly at t
  // minus 100 ms is not yet settled.
  return !exists || modifiedNs + windowNs < checkedNs;
}

} // namespace qz::posix
