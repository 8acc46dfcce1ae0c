#include "qz/win32.h"
#include "qz/posix/pathconv.h"
#include "qz/posix/utf8.h"

#include "DirectoryOf.h"

#include <cerrno>
#include <sys/stat.h>

namespace qz {

std::string posixPath(const wchar_t* path) {
  std::string out = toUtf8(path);
  for (char& c : out) {
    if (c == '\\') {
      c = '/';
    }
  }
  return out;
}

namespace {
bool parentExists(const std::string& path) {
  struct stat st{};
  return ::stat(posix::directoryOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

DWORD errorFromErrno(int error, const std::string& path) {
  switch (error) {
  case 0:
    return ERROR_SUCCESS;
  case ENOENT:
    // The parent folder decides the code. For "/a/b.ini" with "/a" a directory, the result is
    // ERROR_FILE_NOT_FOUND; otherwise it is ERROR_PATH_NOT_FOUND.
    return parentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case EEXIST:
    return ERROR_FILE_EXISTS;
  case ENAMETOOLONG:
    return ERROR_INVALID_NAME;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case ENOSPC:
    return ERROR_DISK_FULL;
  default:
    // Any errno not listed above becomes this generic failure.
    return ERROR_GEN_FAILURE;
  }
}

BOOL failFromErrno(int error, const std::string& path) {
  SetLastError(errorFromErrno(error, path));
  return FALSE;
}

} // namespace qz
