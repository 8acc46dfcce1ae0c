#include "qz/win32.h"
#include "ProfileFiles.h"
#include "qz/posix/pathconv.h"
#include "qz/posix/simreport.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "SimApi.h"

namespace {

using qz::posix::ProfileFiles;

// The parsed file, or null with the last error set when it cannot be read.
std::shared_ptr<const qz::posix::IniDocument> loadDocument(const wchar_t* fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const std::string path = qz::posixPath(fileName);
  ProfileFiles::Read read = ProfileFiles::instance().read(path);
  if (read.status != ProfileFiles::Status::Ok) {
    SetLastError(qz::errorFromErrno(read.error, path));
  }
  return read.document;
}

// Windows ends a name or value at a NUL character that the file holds (the
// text after it, up to the line end, is lost; the next line is read as usual).
std::wstring upToNul(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

// Copies text (and its NUL) into the caller's buffer, cut to size - 1
// characters when longer; returns the characters copied.
DWORD copyValue(const std::wstring& text, LPWSTR buffer, DWORD size) {
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::wmemcpy(buffer, text.data(), n);
  buffer[n] = L'\0';
  SetLastError(n < text.size() ? ERROR_MORE_DATA : ERROR_SUCCESS);
  return static_cast<DWORD>(n);
}

// Windows leaves a section without a name ("[]") out of the list of section
// names.
std::vector<std::wstring> namedSections(const qz::posix::IniDocument& doc) {
  std::vector<std::wstring> names = doc.sectionNames();
  std::erase_if(names, [](const std::wstring& name) { return name.empty(); });
  return names;
}

// Copies a list of names, each ended by NUL and the list by one more NUL. A list
// that does not fit is cut, its last name too, and ends with two NULs: the
// result is then size - 2.
DWORD copyList(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size) {
  std::wstring packed;
  for (const std::wstring& name : names) {
    packed += upToNul(name);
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

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
  if (returned == nullptr || size == 0) {
    return 0;
  }
  const std::shared_ptr<const qz::posix::IniDocument> doc = loadDocument(fileName);
  if (section == nullptr) {
    return copyList(doc ? namedSections(*doc) : std::vector<std::wstring>{}, returned, size);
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
      return copyValue(upToNul(*value), returned, size);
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

  const std::string path = qz::posixPath(fileName);
  // A file the programs keep in the state root (the LED simulation file) is
  // never changed through a link: the root may be one that others can write.
  const bool inStateRoot = qzsim::SimApi::inStateRoot(path);
  const int error = ProfileFiles::instance().write(path, [&](qz::posix::IniDocument& doc) {
    bool changed = true;
    if (key == nullptr) {
      changed = doc.removeSection(section);
    } else if (value == nullptr) {
      changed = doc.removeKey(section, key);
    } else {
      doc.setValue(section, key, value);
    }
    return changed ? ProfileFiles::Change::Changed : ProfileFiles::Change::Unchanged;
  }, !inStateRoot);
  if (error == ELOOP && inStateRoot) {
    qz::posix::reportUnusableRoot(path + " is a symbolic link, not a file of the root's own");
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (error != 0) {
    return qz::failFromErrno(error, path);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
