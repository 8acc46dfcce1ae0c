#include "IniHelper_Win.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr DWORD kFirstReadSize = 256;

// Whether the file's text holds a NUL character: a zero byte in an 8-bit file,
// a zero code unit in a UTF-16 file (one with a byte-order mark). A file that
// cannot be read holds none (the profile functions read nothing from it either).
// Every read asks this of the whole file, so it streams the file through one
// buffer rather than gathering a copy of it.
bool holdsNul(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  // A file gives whole buffers until its end, so the encoding is known from
  // the first, and code units (two bytes, after the byte-order mark) never
  // straddle two buffers of an even size.
  std::vector<char> chunk(1 << 16);
  bool first = true;
  bool utf16 = false;
  bool found = false;
  DWORD read = 0;
  while (!found && ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
    size_t from = 0;
    if (first) {
      utf16 = read >= 2 && ((chunk[0] == '\xFF' && chunk[1] == '\xFE') || (chunk[0] == '\xFE' && chunk[1] == '\xFF'));
      from = utf16 ? 2 : 0;
      first = false;
    }
    if (!utf16) {
      found = std::memchr(chunk.data(), 0, read) != nullptr;
      continue;
    }
    for (size_t at = from; at + 1 < read && !found; at += 2) {
      found = chunk[at] == '\0' && chunk[at + 1] == '\0';
    }
  }
  CloseHandle(file);
  return found;
}

} // namespace

IniHelper_Win::~IniHelper_Win() { m_filePath.clear(); }

int IniHelper_Win::open(const wchar_t* path, bool create) {
  close();
  if (path == nullptr) {
    return -1;
  }
  if (!PathFileExistsW(path)) {
    if (!create) {
      return -1;
    }
    // A write of an empty section with no key and no value makes the file.
    if (!WritePrivateProfileStringW(L"", nullptr, nullptr, path)) {
      return -2;
    }
  }
  m_filePath = path;
  return 0;
}

bool IniHelper_Win::isOpen() { return !m_filePath.empty(); }

void IniHelper_Win::close() { m_filePath.clear(); }

std::wstring IniHelper_Win::getFilePath() { return m_filePath; }

int IniHelper_Win::readInt(const wchar_t* section, const wchar_t* key, UINT* value) {
  const UINT read = GetPrivateProfileIntW(section, key, 0, m_filePath.c_str());
  if (value != nullptr) {
    *value = read;
  }
  return 0;
}

int IniHelper_Win::readString(const wchar_t* section, const wchar_t* key, std::wstring& value) {
  // A result of size - 1 (size - 2 for a list of names) means the text may
  // have been cut: read again with twice the room.
  const bool list = section == nullptr || key == nullptr;
  for (DWORD size = kFirstReadSize;; size *= 2) {
    std::vector<wchar_t> buffer(size, L'\0');
    const DWORD length = GetPrivateProfileStringW(section, key, L"", buffer.data(), size, m_filePath.c_str());
    const DWORD cutLength = list ? size - 2 : size - 1;
    if (length != cutLength || size > (1u << 30)) {
      value.assign(buffer.data());
      // The profile functions end a value (and a name) at a NUL character and
      // read on after it as if nothing were lost, so that what they give is
      // only a part of what the file holds: no text from such a file can be
      // trusted whole.
      return holdsNul(m_filePath) ? -1 : 0;
    }
  }
}

int IniHelper_Win::writeString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return WritePrivateProfileStringW(section, key, value, m_filePath.c_str()) ? 0 : -1;
}

int IniHelper_Win::flush() { return 0; }
