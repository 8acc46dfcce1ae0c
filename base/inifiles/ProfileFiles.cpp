#include "ProfileFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "DirectoryOf.h"
#include "FileBytes.h"
#include "FileDescriptor.h"
#include "FileLock.h"

namespace qz::posix {

namespace {

// How recent a modification time must be for a later change to be able to
// leave the same time: file systems keep times to a clock tick, some to 2 s.
constexpr int64_t RACY_WINDOW_NS = 2'000'000'000;
// Files whose parsed copies are kept; the least recently used goes first.
constexpr size_t CACHED_FILES = 8;

// path with a symbolic link followed, so that a replacement lands on the file
// the link names instead of replacing the link.
std::string resolveTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      return resolved;
    }
  }
  return path;
}

// Serialises writers in one directory (readers need no lock: they see the old
// file or the new one), so two processes never lose each other's changes. A
// write that cannot take it fails with the reason, as a Windows profile write
// that cannot have the file to itself does; it is never made unlocked.
class DirectoryLock {
public:
  explicit DirectoryLock(const std::string& dir) : m_directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    m_error = m_directory.get() < 0 ? errno : FileLock::lockExclusive(m_directory.get());
  }
  // 0 once the lock is held, else the errno that refused it.
  int error() const { return m_error; }

private:
  const FileDescriptor m_directory;
  int m_error = 0;
};

// Whether the open file fd holds exactly bytes from its start to its end.
// Compared piece by piece as it is read, so that checking a large file that
// changed too recently to trust its time neither copies it whole nor pages in
// memory for the copy. 0 or the errno.
int holdsExactly(int fd, const std::string& bytes, bool& same) {
  char piece[65536];
  size_t done = 0;
  same = false;
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (n == 0) {
      same = done == bytes.size();
      return 0;
    }
    const auto count = static_cast<size_t>(n);
    if (count > bytes.size() - done || std::memcmp(piece, bytes.data() + done, count) != 0) {
      return 0;
    }
    done += count;
  }
}

} // namespace

ProfileFiles& ProfileFiles::instance() {
  static ProfileFiles files;
  return files;
}

std::shared_ptr<IniDocument> ProfileFiles::cached(const std::string& path, const FileMark& identity, bool& trusted) {
  std::lock_guard<std::mutex> guard(m_mutex);
  for (Entry& entry : m_entries) {
    if (entry.path == path && entry.identity == identity) {
      entry.lastUse = ++m_uses;
      trusted = identity.settledAt(entry.checkedNs, RACY_WINDOW_NS);
      return entry.document;
    }
  }
  return nullptr;
}

void ProfileFiles::store(const std::string& path, const FileMark& identity, int64_t checkedNs,
                         std::shared_ptr<IniDocument> document) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::erase_if(m_entries, [&path](const Entry& entry) { return entry.path == path; });
  if (m_entries.size() >= CACHED_FILES) {
    m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
  }
  m_entries.push_back({path, identity, checkedNs, std::move(document), ++m_uses});
}

std::shared_ptr<IniDocument> ProfileFiles::take(const std::string& path, std::shared_ptr<IniDocument> document) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::erase_if(m_entries, [&path](const Entry& entry) { return entry.path == path; });
  // Only this writer can reach it now; a reader that still holds it keeps its own.
  if (document.use_count() > 1) {
    document = std::make_shared<IniDocument>(*document);
  }
  return document;
}

std::shared_ptr<IniDocument> ProfileFiles::load(const std::string& path, int fd, const struct stat& st, int& error) {
  const int64_t checkedNs = FileMark::nowNs();
  const FileMark identity = FileMark::of(st);
  bool trusted = false;
  std::shared_ptr<IniDocument> document = cached(path, identity, trusted);
  if (document && trusted) {
    return document;
  }
  if (document) {
    bool same = false;
    if (error = holdsExactly(fd, document->bytes(), same); error != 0) {
      return nullptr;
    }
    if (same) {
      store(path, identity, checkedNs, document);
      return document;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      error = errno;
      return nullptr;
    }
  }
  std::string bytes;
  if (error = FileBytes::readAll(fd, st.st_size, bytes); error != 0) {
    return nullptr;
  }
  document = std::make_shared<IniDocument>(IniDocument::parse(std::move(bytes)));
  store(path, identity, checkedNs, document);
  return document;
}

// Opens path for reading: none with error set when it cannot be, or is no file.
FileDescriptor ProfileFiles::open(const std::string& path, struct stat& st, int& error, bool throughLink) {
  // Not waiting: a FIFO with no writer would hold the reader for good, and it
  // is refused below as no file anyway (a regular file reads as without it).
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW)));
  if (!fd.isOpen()) {
    error = errno;
    return fd;
  }
  if (::fstat(fd.get(), &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EISDIR;
  } else {
    return fd;
  }
  return FileDescriptor(-1);
}

ProfileFiles::Read ProfileFiles::read(const std::string& path) {
  struct stat st{};
  int error = 0;
  const FileDescriptor fd(open(path, st, error));
  if (fd.get() < 0) {
    return {error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Failed, error, nullptr};
  }
  std::shared_ptr<const IniDocument> document = load(path, fd.get(), st, error);
  return {document ? Status::Ok : Status::Failed, error, std::move(document)};
}

int ProfileFiles::write(const std::string& path, const std::function<Change(IniDocument&)>& change,
                        bool throughLink) {
  const std::string target = throughLink ? resolveTarget(path) : path;
  const DirectoryLock lock(directoryOf(target));
  if (lock.error() != 0) {
    return lock.error();
  }
  struct stat previous{};
  int error = 0;
  std::shared_ptr<IniDocument> document;
  {
    const FileDescriptor fd(open(target, previous, error, throughLink));
    if (fd.get() >= 0) {
      document = load(target, fd.get(), previous, error);
      if (!document) {
        return error;
      }
      document = take(target, std::move(document));
    } else if (error != ENOENT && error != ENOTDIR) {
      return error;
    }
  }
  const bool exists = document != nullptr;
  if (!exists) {
    document = std::make_shared<IniDocument>(IniDocument::parse(std::string()));
  }
  // A missing file is made whatever the change: the programs create their files this way.
  if (change(*document) == Change::Unchanged && exists) {
    store(target, FileMark::of(previous), 0, std::move(document));
    return 0;
  }
  const int64_t writtenNs = FileMark::nowNs();
  std::string bytes = document->serialize();
  const AtomicFile::Replaced replaced = AtomicFile::replace(target, bytes, exists ? &previous : nullptr);
  if (!replaced.ok()) {
    return replaced.error;
  }
  document->adopt(std::move(bytes));
  store(target, FileMark::of(replaced.written), writtenNs, std::move(document));
  return 0;
}

} // namespace qz::posix
