#include "IniHelper_Win.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qz/profilenames.h"

namespace {
constexpr DWORD kFirstReadSize = 256;
// A value or a list of names longer than this is no configuration's: it is
// refused rather than read in part.
constexpr DWORD kLargestReadSize = 1u << 24;

// What keeps the profile functions from reading the file's text whole: a NUL
// character (a zero byte in an 8-bit file, a zero code unit in a UTF-16 file
// with its byte-order mark), which ends a value or a name where they read on
// as if nothing were lost; or a UTF-16 file without the mark, which they take
// for 8-bit text whose every other byte is a NUL. A file that cannot be read
// has no fault (the profile functions read nothing from it either). Every
// read asks this of the whole file, so it streams the file through one buffer
// rather than gathering a copy of it.
IniHelper_Win::Fault nulFault(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return IniHelper_Win::Fault::None;
  }
  std::vector<char> chunk(1 << 16);
  bool first = true;
  bool utf16 = false;
  bool zeroByte = false;
  bool zeroUnit = false;
  int carried = -1;  // the first byte of a code unit whose second is in the next buffer
  uint64_t units = 0;
  // Code units that are a character below 0x80 with its zero byte last
  // (little-endian) or first (big-endian), as nearly all of a UTF-16 INI file's are.
  uint64_t asciiLast = 0;
  uint64_t asciiFirst = 0;
  const auto take = [&](char a, char b) {
    zeroUnit = zeroUnit || (a == '\0' && b == '\0');
    asciiLast += a != '\0' && b == '\0' ? 1 : 0;
    asciiFirst += a == '\0' && b != '\0' ? 1 : 0;
    ++units;
  };
  DWORD read = 0;
  while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
    size_t at = 0;
    if (first) {
      utf16 = read >= 2 && ((chunk[0] == '\xFF' && chunk[1] == '\xFE') || (chunk[0] == '\xFE' && chunk[1] == '\xFF'));
      at = utf16 ? 2 : 0;
      first = false;
    }
    zeroByte = zeroByte || std::memchr(chunk.data() + at, 0, read - at) != nullptr;
    if (carried >= 0 && at < read) {
      take(static_cast<char>(carried), chunk[at++]);
      carried = -1;
    }
    for (; at + 1 < read; at += 2) {
      take(chunk[at], chunk[at + 1]);
    }
    if (at < read) {
      carried = static_cast<unsigned char>(chunk[at]);
    }
  }
  CloseHandle(file);
  if (utf16) {
    return zeroUnit ? IniHelper_Win::Fault::NulCharacter : IniHelper_Win::Fault::None;
  }
  if (!zeroByte) {
    return IniHelper_Win::Fault::None;
  }
  const bool readsAsUtf16 = carried < 0 && (2 * asciiLast >= units || 2 * asciiFirst >= units);
  return readsAsUtf16 ? IniHelper_Win::Fault::Utf16WithoutMark : IniHelper_Win::Fault::NulCharacter;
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

int IniHelper_Win::readWhole(const wchar_t* section, const wchar_t* key, std::vector<wchar_t>& buffer,
                             DWORD& length) {
  m_lastFault = Fault::None;
  // A result of size - 1 (size - 2 for a list of names) means the text may
  // have been cut: read again with twice the room.
  const bool list = section == nullptr || key == nullptr;
  for (DWORD size = kFirstReadSize;; size *= 2) {
    buffer.assign(size, L'\0');
    length = GetPrivateProfileStringW(section, key, L"", buffer.data(), size, m_filePath.c_str());
    const DWORD cutLength = list ? size - 2 : size - 1;
    if (length != cutLength) {
      // The profile functions end a value (and a name) at a NUL character and
      // read on after it as if nothing were lost, so that what they give is
      // only a part of what the file holds: no text from such a file can be
      // trusted whole.
      m_lastFault = nulFault(m_filePath);
      return m_lastFault == Fault::None ? 0 : -1;
    }
    if (size >= kLargestReadSize) {
      m_lastFault = Fault::TooLong;
      return -1;
    }
  }
}

int IniHelper_Win::readString(const wchar_t* section, const wchar_t* key, std::wstring& value) {
  std::vector<wchar_t> buffer;
  DWORD length = 0;
  const int status = readWhole(section, key, buffer, length);
  value.assign(buffer.data());
  return status;
}

int IniHelper_Win::readList(const wchar_t* section, std::vector<std::wstring>& names) {
  std::vector<wchar_t> buffer;
  DWORD length = 0;
  const int status = readWhole(section, nullptr, buffer, length);
  // Each name ends with a NUL. The list is walked to the length the call
  // gives, and an empty name in it is skipped, so that a service that listed
  // one (Windows leaves a "[]" header out) would neither end the walk early
  // nor give an unnamed section.
  names.clear();
  for (size_t start = 0; start < length;) {
    const std::wstring name(buffer.data() + start);
    if (!name.empty()) {
      names.push_back(name);
    }
    start += name.size() + 1;
  }
  return status;
}

int IniHelper_Win::readSectionNames(std::vector<std::wstring>& names) { return readList(nullptr, names); }

int IniHelper_Win::readKeyNames(const wchar_t* section, std::vector<std::wstring>& names) {
  if (section == nullptr) {
    names.clear();
    return -1;
  }
  return readList(section, names);
}

int IniHelper_Win::findRepeatedName(const wchar_t* section, const std::vector<std::wstring>& keys,
                                    std::wstring& repeated) {
  const auto given = [](const std::vector<std::wstring>& names, const std::wstring& wanted) {
    return std::count_if(names.begin(), names.end(), [&](const std::wstring& name) { return sameName(name, wanted); });
  };
  std::vector<std::wstring> names;
  if (readSectionNames(names) != 0) {
    return -1;
  }
  if (given(names, section) > 1) {
    repeated = L"[" + std::wstring(section) + L"]";
    return 1;
  }
  if (readKeyNames(section, names) != 0) {
    return -1;
  }
  for (const std::wstring& key : keys) {
    if (given(names, key) > 1) {
      repeated = key;
      return 1;
    }
  }
  return 0;
}

bool IniHelper_Win::sameName(const std::wstring& a, const std::wstring& b) { return qz::sameProfileName(a, b); }

int IniHelper_Win::writeString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return WritePrivateProfileStringW(section, key, value, m_filePath.c_str()) ? 0 : -1;
}

int IniHelper_Win::flush() { return 0; }
