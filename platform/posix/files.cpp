#include "qz/win32.h"
#include "qz/posix/handles.h"
#include "qz/posix/pathconv.h"
#include "qz/posix/simreport.h"
#include "qz/posix/utf8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AtomicFile.h"
#include "FileBytes.h"
#include "FileDescriptor.h"

#include "SimApi.h"

namespace {

struct OpenFile : qz::posix::HandleObject {
  explicit OpenFile(qz::posix::FileDescriptor descriptor) : fd(std::move(descriptor)) {}
  const qz::posix::FileDescriptor fd;
};

// Whether text and its NUL fit a caller's buffer of size characters.
bool fits(const std::wstring& text, size_t size) { return text.size() + 1 <= size; }

// The system directory, made (with its drivers folder) when missing; empty on
// failure. Both are the state root's own folders, never a link: the programs
// make and replace files there.
std::wstring systemDirectory() {
  const std::filesystem::path dir = qzsim::SimApi::systemDirectory();
  const qzsim::SimApi::RootFolder drivers = qzsim::SimApi::openDriversDirectory();
  if (!drivers.ok()) {
    qz::posix::reportUnusableRoot(drivers.failure);
    SetLastError(drivers.notOwn ? ERROR_ACCESS_DENIED : qz::errorFromErrno(drivers.error, dir.string()));
    return {};
  }
  return qz::fromUtf8(dir.string());
}

std::mutex g_dllDirectoryMutex;
std::wstring g_dllDirectory;

} // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);  // only the program's own module is known here
    return 0;
  }
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (n <= 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  const std::wstring path = qz::fromUtf8(std::string(buffer.data(), static_cast<size_t>(n)));
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (!fits(path, size)) {
    // Windows cuts the path to size - 1 characters, ends it and returns size.
    std::wmemcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(fileName, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL) {
  if (path == nullptr || csidl != CSIDL_SYSTEM) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::wstring dir = systemDirectory();
  if (dir.empty()) {
    return FALSE;
  }
  if (!fits(dir, MAX_PATH)) {  // the caller's buffer holds MAX_PATH characters
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(path, dir.c_str(), dir.size() + 1);
  return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  const std::wstring dir = systemDirectory();
  if (dir.empty()) {
    return 0;
  }
  if (buffer == nullptr || !fits(dir, size)) {
    return static_cast<UINT>(dir.size() + 1);  // the size needed, NUL included
  }
  std::wmemcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}

BOOL PathFileExistsW(LPCWSTR path) {
  if (path == nullptr || *path == L'\0') {
    return FALSE;
  }
  const std::string p = qz::posixPath(path);
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) {
    return qz::failFromErrno(errno, p);
  }
  return TRUE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (path == nullptr || *path == L'\0') {
    return FALSE;
  }
  struct stat st{};
  return ::stat(qz::posixPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  if (existingFileName == nullptr || newFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string from = qz::posixPath(existingFileName);
  const std::string to = qz::posixPath(newFileName);
  // Opened without waiting: a FIFO with no writer would hold the copy for
  // good. Only a regular file is copied (Windows copies no pipe, device or
  // folder either), and then read as usual.
  const qz::posix::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in.isOpen()) {
    return qz::failFromErrno(errno, from);
  }
  struct stat st{};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  (void)::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  struct stat dst{};
  if (::stat(to.c_str(), &dst) == 0) {
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dst.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }

  // Copied into a temporary file beside the destination and renamed into
  // place, so a reader (the driver picking up its file) never sees half a copy.
  const qz::posix::AtomicFile::Placement placement{static_cast<mode_t>(st.st_mode & 07777), nullptr,
                                                   failIfExists != FALSE};
  const auto copied = qz::posix::AtomicFile::replace(
      to, [&in](int out) { return qz::posix::FileBytes::copyAll(in.get(), out); }, placement);
  if (!copied.ok()) {
    return qz::failFromErrno(copied.error, to);
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string p = qz::posixPath(fileName);
  if (::unlink(p.c_str()) != 0) {
    return qz::failFromErrno(errno, p);
  }
  return TRUE;
}

BOOL SetDllDirectoryW(LPCWSTR pathName) {
  // Libraries are found by the dynamic loader's own rules on POSIX; the folder
  // is only remembered, as Windows does for its search order.
  std::lock_guard<std::mutex> lock(g_dllDirectoryMutex);
  g_dllDirectory = pathName != nullptr ? pathName : L"";
  return TRUE;
}

HANDLE qz::posix::openFileForReading(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition) {
  if (desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const std::string p = qz::posixPath(fileName);
  // Opened without waiting, as Windows opens a pipe: a FIFO with no writer
  // would hold the opener for good. Reads wait again, as ReadFile's do.
  qz::posix::FileDescriptor fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    qz::failFromErrno(errno, p);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  SetLastError(ERROR_SUCCESS);
  return qz::posix::insertHandle(std::make_shared<OpenFile>(std::move(fd)));
}

DWORD GetFileType(HANDLE file) {
  const auto open = qz::posix::findHandleAs<OpenFile>(file);
  struct stat st{};
  if (!open || ::fstat(open->fd.get(), &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) {
    return FILE_TYPE_DISK;
  }
  if (S_ISCHR(st.st_mode)) {
    return FILE_TYPE_CHAR;
  }
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? FILE_TYPE_PIPE : FILE_TYPE_UNKNOWN;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead != nullptr) {
    *bytesRead = 0;
  }
  const auto open = qz::posix::findHandleAs<OpenFile>(file);
  if (!open) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped != nullptr || (buffer == nullptr && bytesToRead > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ssize_t n = 0;
  do {
    n = ::read(open->fd.get(), buffer, bytesToRead);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return qz::failFromErrno(errno, "");
  }
  if (bytesRead != nullptr) {
    *bytesRead = static_cast<DWORD>(n);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
