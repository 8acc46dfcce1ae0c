// What tells one version of a file from another without reading it: the
// file's device, inode, size and modification and change times. Used to keep
// a file's text or parsed content while the file stays the same.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace qz::posix {

struct FileMark {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileMark&) const = default;

  static FileMark of(const struct stat& st);
  // The mark of the file at path; a file that cannot be looked at has the
  // empty mark, with the reason in statErrno.
  static FileMark of(const std::filesystem::path& path, int& statErrno);
  static FileMark of(const std::filesystem::path& path);
  // The mark of name in the open folder `folder`, a link's own and not its target's.
  static FileMark of(int folder, const std::string& name, int& statErrno);
  // The wall clock, as file times are kept.
  static int64_t nowNs();

  // File times advance in ticks (of milliseconds, on some file systems of
  // seconds): a file modified less than window before checkedNs could be
  // modified again and keep this same mark. A later change of the change time
  // alone (its times set back by hand) still shows in the mark. A missing file
  // has no times to doubt.
  bool settledAt(int64_t checkedNs, int64_t windowNs) const;
};

} // namespace qz::posix
