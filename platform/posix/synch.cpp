#include "qz/win32.h"
#include "qz/posix/handles.h"
#include "qz/posix/pathconv.h"
#include "qz/posix/simreport.h"
#include "qz/posix/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <cwchar>

#include "FileDescriptor.h"
#include "SimApi.h"

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// How often a waiter asks again for a lock file another process holds.
constexpr auto LOCK_FILE_POLL = std::chrono::milliseconds(10);

// One mutex as this process sees it: which of its threads owns it, how often,
// and the lock file that holds it against the other processes.
class ProcessMutex {
public:
  explicit ProcessMutex(qz::posix::FileDescriptor lockFile) : m_lockFile(std::move(lockFile)) {}

  DWORD wait(Deadline deadline) {
    std::unique_lock<std::mutex> lock(m_guard);
    const std::thread::id self = std::this_thread::get_id();
    if (m_owner == self) {
      ++m_count;
      return WAIT_OBJECT_0;
    }
    // One thread of this process at a time goes on to the lock file.
    while (m_owner != std::thread::id()) {
      if (!deadline) {
        m_released.wait(lock);
      } else if (m_released.wait_until(lock, *deadline) == std::cv_status::timeout &&
                 m_owner != std::thread::id()) {
        return WAIT_TIMEOUT;
      }
    }
    m_owner = self;
    lock.unlock();
    const DWORD result = m_lockFile.get() < 0 ? WAIT_OBJECT_0 : lockFile(deadline);
    lock.lock();
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
      m_count = 1;
    } else {
      m_owner = std::thread::id();
      m_released.notify_one();
    }
    return result;
  }

  bool release() {
    std::lock_guard<std::mutex> lock(m_guard);
    if (m_owner != std::this_thread::get_id() || m_count == 0) {
      return false;
    }
    if (--m_count == 0) {
      if (m_lockFile.get() >= 0) {
        // Emptied first: a file left filled tells the next owner that its
        // holder died holding it.
        (void)::ftruncate(m_lockFile.get(), 0);
        ::flock(m_lockFile.get(), LOCK_UN);
      }
      m_owner = std::thread::id();
      m_released.notify_one();
    }
    return true;
  }

private:
  DWORD lockFile(Deadline deadline) {
    while (::flock(m_lockFile.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno != EWOULDBLOCK) {
        SetLastError(qz::errorFromErrno(errno, "mutex lock file"));
        return WAIT_FAILED;
      }
      const Clock::time_point now = Clock::now();
      if (deadline && now >= *deadline) {
        return WAIT_TIMEOUT;
      }
      std::this_thread::sleep_for(deadline ? std::min<Clock::duration>(LOCK_FILE_POLL, *deadline - now)
                                           : Clock::duration(LOCK_FILE_POLL));
    }
    struct stat status {};
    const bool abandoned = ::fstat(m_lockFile.get(), &status) == 0 && status.st_size > 0;
    const std::string holder = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_lockFile.get(), 0) != 0 || ::pwrite(m_lockFile.get(), holder.data(), holder.size(), 0) < 0) {
      // Owned all the same; only a death while holding would go unnoticed.
    }
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  std::mutex m_guard;
  std::condition_variable m_released;
  std::thread::id m_owner; // none: no thread of this process owns it
  unsigned m_count = 0;
  const qz::posix::FileDescriptor m_lockFile; // none for an unnamed mutex
};

struct MutexHandle : qz::posix::HandleObject {
  explicit MutexHandle(std::shared_ptr<ProcessMutex> object) : mutex(std::move(object)) {}
  std::shared_ptr<ProcessMutex> mutex;
};

// Named mutexes stay known for the life of the process, so that every handle
// to one name shares its owner and its lock file. Keyed by the lock file: a
// name on another state root is another mutex.
std::mutex g_namedMutex;
std::map<std::filesystem::path, std::shared_ptr<ProcessMutex>> g_named;

// The name without its namespace, as a file name: letters, digits, '-' and
// '_' as they are, every other byte of its UTF-8 form as %XX. Empty when the
// name holds a '\' of its own.
std::string lockFileName(const std::wstring& name) {
  std::wstring bare = name;
  for (const wchar_t* prefix : {L"Global\\", L"Local\\"}) {
    if (bare.starts_with(prefix)) {
      bare.erase(0, std::wcslen(prefix));
      break;
    }
  }
  if (bare.find(L'\\') != std::wstring::npos) {
    return {};
  }
  std::string file = "mutex-";
  for (const unsigned char byte : qz::toUtf8(bare)) {
    if (std::isalnum(byte) || byte == '-' || byte == '_') {
      file += static_cast<char>(byte);
    } else {
      static const char digits[] = "0123456789ABCDEF";
      file += {'%', digits[byte >> 4], digits[byte & 0xF]};
    }
  }
  return file;
}

// Why a lock file cannot be used: told to the user, and the last error the
// caller fails with. No descriptor, for the caller's convenience.
qz::posix::FileDescriptor refuseLockFile(const std::string& reason, DWORD error) {
  qz::posix::reportUnusableRoot(reason);
  SetLastError(error);
  return qz::posix::FileDescriptor(-1);
}

// The lock file, made when missing; none with the last error set. The holder
// empties and writes it, and the state root may be one that others can write
// (a root under /tmp): neither the objects folder nor the file is ever
// reached through a symbolic link, and nothing but a regular file of no other
// name is taken, so that no other file can be made, emptied or written
// through the lock.
qz::posix::FileDescriptor openLockFile(const std::filesystem::path& path) {
  const qzsim::SimApi::RootFolder folder = qzsim::SimApi::openNamedObjectDirectory();
  if (!folder.ok()) {
    return refuseLockFile(folder.failure + (folder.notOwn ? ": no lock is taken there" : ""),
                          folder.notOwn ? ERROR_ACCESS_DENIED : qz::errorFromErrno(folder.error, path.string()));
  }
  // Non-blocking: a FIFO put where the file goes must not hold the opener.
  qz::posix::FileDescriptor fd(::openat(folder.fd.get(), path.filename().c_str(),
                                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.isOpen()) {
    const int error = errno;
    if (error == ELOOP) {
      return refuseLockFile(path.string() + " is a symbolic link: a lock file is never reached through a link",
                            ERROR_ACCESS_DENIED);
    }
    return refuseLockFile("cannot open " + path.string() + ": " + std::strerror(error),
                          qz::errorFromErrno(error, path.string()));
  }
  struct stat status {};
  const int statError = ::fstat(fd.get(), &status) == 0 ? 0 : errno;
  if (statError == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1) {
    return fd;
  }
  if (statError != 0) {
    return refuseLockFile("cannot read " + path.string() + ": " + std::strerror(statError),
                          qz::errorFromErrno(statError, path.string()));
  }
  return refuseLockFile(path.string() +
                            (S_ISREG(status.st_mode) ? " has another name (a hard link)" : " is not a regular file") +
                            ": it is not a lock file of its own",
                        ERROR_ACCESS_DENIED);
}

// The named mutex, known or new; `known` says which.
std::shared_ptr<ProcessMutex> namedMutex(const std::wstring& name, bool* known) {
  const std::string fileName = lockFileName(name);
  if (fileName.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::filesystem::path path = qzsim::SimApi::namedObjectDirectory() / fileName;
  std::lock_guard<std::mutex> lock(g_namedMutex);
  const auto it = g_named.find(path);
  *known = it != g_named.end();
  if (*known) {
    return it->second;
  }
  qz::posix::FileDescriptor lockFile = openLockFile(path);
  if (!lockFile.isOpen()) {
    return nullptr;
  }
  return g_named.emplace(path, std::make_shared<ProcessMutex>(std::move(lockFile))).first->second;
}

std::shared_ptr<ProcessMutex> findMutex(HANDLE handle) {
  const std::shared_ptr<MutexHandle> found = qz::posix::findHandleAs<MutexHandle>(handle);
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->mutex;
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  bool known = false;
  std::shared_ptr<ProcessMutex> mutex =
      name != nullptr ? namedMutex(name, &known) : std::make_shared<ProcessMutex>(qz::posix::FileDescriptor(-1));
  if (mutex == nullptr) {
    return nullptr;
  }
  if (initialOwner && !known) {
    mutex->wait(Clock::now());
  }
  const HANDLE handle = qz::posix::insertHandle(std::make_shared<MutexHandle>(mutex));
  SetLastError(known ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const std::shared_ptr<ProcessMutex> mutex = findMutex(handle);
  if (mutex == nullptr) {
    return WAIT_FAILED;
  }
  const Deadline deadline =
      milliseconds == INFINITE ? Deadline() : Deadline(Clock::now() + std::chrono::milliseconds(milliseconds));
  return mutex->wait(deadline);
}

BOOL ReleaseMutex(HANDLE handle) {
  const std::shared_ptr<ProcessMutex> mutex = findMutex(handle);
  if (mutex == nullptr) {
    return FALSE;
  }
  if (!mutex->release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
