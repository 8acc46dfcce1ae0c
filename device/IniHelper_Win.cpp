#include "IniHelper_Win.h"

#include <vector>

namespace {
constexpr DWORD kFirstReadSize = 256;
}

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
      return 0;
    }
  }
}

int IniHelper_Win::writeString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return WritePrivateProfileStringW(section, key, value, m_filePath.c_str()) ? 0 : -1;
}

int IniHelper_Win::flush() { return 0; }
