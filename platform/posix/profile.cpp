#include "qz/win32.h"
#include "IniDocument.h"
#include "qz/posix/pathconv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    SetLastError(qz::errorFromErrno(error, path));
    return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return ReadResult::Failed;
  }
  bytes.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) {
      break;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      ::close(fd);
      SetLastError(qz::errorFromErrno(error, path));
      return ReadResult::Failed;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

std::optional<qz::IniDocument> loadDocument(const wchar_t* fileName) {
  std::string bytes;
  if (fileName == nullptr || readFile(qz::posixPath(fileName), bytes) != ReadResult::Ok) {
    return std::nullopt;
  }
  return qz::IniDocument::parse(bytes);
}

// Copies text (and its NUL) into the caller's buffer, cut to size - 1
// characters when longer; returns the characters copied.
DWORD copyValue(const std::wstring& text, LPWSTR buffer, DWORD size) {
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::wmemcpy(buffer, text.data(), n);
  buffer[n] = L'\0';
  SetLastError(n < text.size() ? ERROR_MORE_DATA : ERROR_SUCCESS);
  return static_cast<DWORD>(n);
}

// Copies a list of names, each ended by NUL and the list by one more NUL. A list
// that does not fit is cut, its last name too, and ends with two NULs: the
// result is then size - 2.
DWORD copyList(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size) {
  std::wstring packed;
  for (const std::wstring& name : names) {
    packed += name;
    packed += L'\0';
  }
  if (size < 2) {
    buffer[0] = L'\0';
    return 0;
  }
  if (packed.size() + 1 <= size) {
    std::wmemcpy(buffer, packed.data(), packed.size());
    buffer[packed.size()] = L'\0';
    if (packed.empty()) {
      buffer[1] = L'\0';
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(packed.size());
  }
  std::wmemcpy(buffer, packed.data(), size - 2);
  buffer[size - 2] = L'\0';
  buffer[size - 1] = L'\0';
  SetLastError(ERROR_MORE_DATA);
  return size - 2;
}

bool hasLineBreak(const wchar_t* text) {
  return text != nullptr && (std::wcschr(text, L'\n') != nullptr || std::wcschr(text, L'\r') != nullptr);
}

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

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes bytes to a temporary file beside path and renames it over path; the
// new file keeps the old one's mode and, where allowed, its owner.
BOOL replaceFile(const std::string& path, const std::string& bytes, const struct stat* previous) {
  const std::string dir = directoryOf(path);
  const std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return qz::failFromErrno(errno, path);
  }
  if (previous != nullptr) {
    ::fchmod(fd, previous->st_mode & 07777);
    // Root and the owner's own processes keep the owner; anyone else's
    // replacement becomes theirs, as with any editor.
    [[maybe_unused]] const int kept = ::fchown(fd, previous->st_uid, previous->st_gid);
  } else {
    ::fchmod(fd, 0644);
  }
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return qz::failFromErrno(error, path);
  }
  return TRUE;
}

// Serialises writers in one directory (readers need no lock: they see the old
// file or the new one), so two processes never lose each other's changes.
class DirectoryLock {
public:
  explicit DirectoryLock(const std::string& dir) : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd >= 0) {
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~DirectoryLock() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
  int m_fd;
};

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
  if (returned == nullptr || size == 0) {
    return 0;
  }
  const std::optional<qz::IniDocument> doc = loadDocument(fileName);
  if (section == nullptr) {
    return copyList(doc ? doc->sectionNames() : std::vector<std::wstring>{}, returned, size);
  }
  if (key == nullptr) {
    std::optional<std::vector<std::wstring>> keys;
    if (doc) {
      keys = doc->keyNames(section);
    }
    return copyList(keys.value_or(std::vector<std::wstring>{}), returned, size);
  }
  if (doc) {
    if (std::optional<std::wstring> value = doc->value(section, key)) {
      return copyValue(*value, returned, size);
    }
  }
  // Trailing blanks of the default are dropped, as Windows does.
  std::wstring fallback = defaultValue != nullptr ? defaultValue : L"";
  while (!fallback.empty() && fallback.back() == L' ') {
    fallback.pop_back();
  }
  const DWORD error = doc ? ERROR_SUCCESS : GetLastError();
  const DWORD n = copyValue(fallback, returned, size);
  if (!doc) {
    SetLastError(error);
  }
  return n;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  wchar_t buffer[64];
  if (GetPrivateProfileStringW(section, key, L"", buffer, 64, fileName) == 0) {
    return static_cast<UINT>(defaultValue);
  }
  // Read like Windows' integer conversion: optional sign, then the prefixes
  // 0x (hex), 0o (octal) or 0b (binary), in lower case only, else decimal; up
  // to the first other character ("0X10" is 0).
  const wchar_t* p = buffer;
  while (*p == L' ' || *p == L'\t') {
    ++p;
  }
  bool negative = false;
  if (*p == L'-' || *p == L'+') {
    negative = *p == L'-';
    ++p;
  }
  unsigned base = 10;
  if (p[0] == L'0' && p[1] == L'x') {
    base = 16;
    p += 2;
  } else if (p[0] == L'0' && p[1] == L'o') {
    base = 8;
    p += 2;
  } else if (p[0] == L'0' && p[1] == L'b') {
    base = 2;
    p += 2;
  }
  uint32_t result = 0;
  for (;; ++p) {
    unsigned digit = 0;
    if (*p >= L'0' && *p <= L'9') {
      digit = static_cast<unsigned>(*p - L'0');
    } else if (*p >= L'a' && *p <= L'f') {
      digit = static_cast<unsigned>(*p - L'a' + 10);
    } else if (*p >= L'A' && *p <= L'F') {
      digit = static_cast<unsigned>(*p - L'A' + 10);
    } else {
      break;
    }
    if (digit >= base) {
      break;
    }
    result = result * base + digit;
  }
  return negative ? static_cast<UINT>(0u - result) : result;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (section == nullptr && key == nullptr && value == nullptr) {
    return TRUE;  // "flush the cache": every write already reached the file
  }
  if (section == nullptr || fileName == nullptr || *fileName == L'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break would let a name or value write lines of its own into the
  // file, and an equals sign in a key would read back as another key.
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
      (key != nullptr && std::wcschr(key, L'=') != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  const std::string path = resolveTarget(qz::posixPath(fileName));
  DirectoryLock lock(directoryOf(path));
  std::string bytes;
  struct stat previous{};
  bool exists = false;
  switch (readFile(path, bytes)) {
  case ReadResult::Ok:
    exists = ::stat(path.c_str(), &previous) == 0;
    break;
  case ReadResult::Missing:
    bytes.clear();
    break;
  case ReadResult::Failed:
    return FALSE;
  }

  qz::IniDocument doc = qz::IniDocument::parse(bytes);
  bool changed = false;
  if (key == nullptr) {
    changed = doc.removeSection(section);
  } else if (value == nullptr) {
    changed = doc.removeKey(section, key);
  } else {
    doc.setValue(section, key, value);
    changed = true;
  }
  // Any write makes a missing file: the programs create their files this way.
  if (!changed && exists) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (!replaceFile(path, doc.serialize(), exists ? &previous : nullptr)) {
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
