/*
 * Finds the state root and opens its folders. openRoot opens the root directory, creating it and
 * its parents when asked. openFolder walks a relative path one part at a time through
 * OwnFolder::open, opening each part from the descriptor of the one before. It stops at the first
 * part that fails and reports the full path reached so far.
 */
#include "SimRoot.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFolder.h"
#include "SystemError.h"

namespace qzsim {

using qz::posix::FileDescriptor;
using qz::posix::OwnFolder;

namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so defaultPath moves on to its next choice.
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

} // namespace

std::filesystem::path SimRoot::defaultPath() {
  if (const char* root = nonEmptyVariable("QZ6295_SIM_ROOT")) {
    return root;
  }
  if (const char* state = nonEmptyVariable("XDG_STATE_HOME")) {
    return std::filesystem::path(state) / "qz6295-sim";
  }
  std::filesystem::path home;
  if (const char* h = nonEmptyVariable("HOME")) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  } else {
    home = "/tmp";
  }
  return home / ".local" / "state" / "qz6295-sim";
}

std::string SimRoot::controllerFileName(int id) { return std::to_string(id) + ".json"; }

std::filesystem::path SimRoot::controllerFile(int id) const { return controllersDir() / controllerFileName(id); }

FileDescriptor SimRoot::openRoot(bool create, int& error) const {
  constexpr int FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  FileDescriptor root(::open(m_path.c_str(), FLAGS));
  // Only a missing root is created; any other open failure is reported as it is. The
  // create_directories error is ignored, and the second open's errno is what gets returned.
  if (!root.isOpen() && errno == ENOENT && create) {
    std::error_code ec;
    std::filesystem::create_directories(m_path, ec);
    root = FileDescriptor(::open(m_path.c_str(), FLAGS));
  }
  error = root.isOpen() ? 0 : errno;
  return root;
}

SimRoot::Folder SimRoot::openFolder(int root, const std::filesystem::path& relative, bool create) const {
  Folder folder;
  std::filesystem::path reached = m_path;
  for (const std::filesystem::path& part : relative) {
    reached /= part;
    OwnFolder::Opened opened = OwnFolder::open(folder.ok() ? folder.fd.get() : root, part.string(), create);
    if (!opened.ok()) {
      folder.fd = FileDescriptor();
      folder.error = opened.error;
      // A nonzero type means something other than the root's own folder stands there. The message
      // then names it as refused rather than as a system error.
      folder.notOwn = opened.type != 0;
      folder.failure = folder.notOwn
                           ? qz::posix::refusedAs(reached, opened.type, "the root's own folder")
                           : qz::posix::systemError(create ? "cannot create" : "cannot open", reached, opened.error);
      return folder;
    }
    folder.fd = std::move(opened.fd);
  }
  return folder;
}

SimRoot::Folder SimRoot::openFolder(const std::filesystem::path& relative, bool create) const {
  Folder folder;
  const FileDescriptor root = openRoot(create, folder.error);
  if (!root.isOpen()) {
    folder.failure = qz::posix::systemError(create ? "cannot create" : "cannot open", m_path, folder.error);
    return folder;
  }
  return openFolder(root.get(), relative, create);
}

} // namespace qzsim
