/*
 * Opens, lists and empties folders by descriptor and name, never by path, so that each step stays
 * below the folder held open. empty works through open and list, emptying each subfolder before
 * removing it.
 */
#include "OwnFolder.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

namespace qz::posix {

OwnFolder::Opened OwnFolder::open(int parent, const std::string& name, bool create) {
  Opened opened;
  // mkdirat neither follows a link nor replaces anything: a name that is
  // taken, by whatever, is left to the open below to judge.
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    opened.error = errno;
    return opened;
  }
  opened.fd = FileDescriptor(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (opened.ok()) {
    return opened;
  }
  // ELOOP from O_NOFOLLOW or ENOTDIR from O_DIRECTORY becomes ENOTDIR, with the type of what is
  // there, when fstatat shows that it is no folder.
  opened.error = errno;
  struct stat status {};
  if ((opened.error == ELOOP || opened.error == ENOTDIR) &&
      ::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode)) {
    opened.error = ENOTDIR;
    opened.type = status.st_mode & S_IFMT;
  }
  return opened;
}

int OwnFolder::list(int folder, std::vector<std::string>& names) {
  names.clear();
  // A listing of its own: the folder's descriptor keeps its place for others.
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return errno;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), ::closedir);
  if (!dir) {
    const int error = errno;
    // A failed fdopendir leaves listed open, so it is closed here.
    FileDescriptor unlisted(listed);
    return error;
  }
  // readdir returns null both at the end and on an error. Only errno, cleared before each call,
  // tells the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
    errno = 0;
  }
  return errno;
}

int OwnFolder::empty(int folder) {
  std::vector<std::string> names;
  int first = list(folder, names);
  for (const std::string& name : names) {
    struct stat status {};
    int error = 0;
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno;
    } else if (S_ISDIR(status.st_mode)) {
      const Opened inner = open(folder, name, false);
      error = inner.ok() ? empty(inner.fd.get()) : inner.error;
      if (error == 0 && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
        error = errno;
      }
    } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
      error = errno;
    }
    // ENOENT means the name went away meanwhile, which empties it all the same. A later error
    // never replaces the first one, not even the error from list.
    if (first == 0 && error != ENOENT) {
      first = error;
    }
  }
  return first;
}

} // namespace qz::posix
