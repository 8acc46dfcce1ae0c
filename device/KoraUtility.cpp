/*
 * Wraps the platform calls the programs share: debug output, the names of per-controller global
 * objects, the running program's product version and the splitting of paths. debugLog builds its
 * line with debugTag and hands it to debugTrace as one argument, so the message is printed as
 * given. getProductVersion starts from getModuleFilePath, so it depends on that path being found.
 * The two path splitters share lastSeparator and differ only in whether a separator at the very
 * end counts.
 */
#include "KoraUtility.h"
#include "qz/win32.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace {
constexpr size_t kTraceCapacity = 1024;
constexpr size_t kPathCapacity = MAX_PATH;

// Where a path splits into folder and name: its last backslash, else its last
// slash (Windows takes both); with nameAfter, only one that has text after it.
size_t lastSeparator(const std::wstring& path, bool nameAfter) {
  // Backslash is tried first, so "a\b/c" splits after "a" and its name is "b/c".
  for (const wchar_t separator : {L'\\', L'/'}) {
    const size_t at = path.rfind(separator);
    // With nameAfter, a trailing separator is skipped and the other kind is tried. For example,
    // "C:\dir\" has no usable backslash and no slash, so npos comes back and getFileNameOfPath
    // returns the whole text.
    if (at != std::wstring::npos && (!nameAfter || at + 1 < path.size())) {
      return at;
    }
  }
  return std::wstring::npos;
}
} // namespace

void debugTrace(const wchar_t* format, ...) {
  if (format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  // formatWide consumes the argument list, so va_end must follow it before the list goes out of
  // scope.
  std::wstring line = qz::formatWide(format, args);
  va_end(args);
  // A long line is cut to capacity: it never stops the program and never
  // loses its start.
  if (line.size() >= kTraceCapacity) {
    // This keeps 1023 characters, the capacity less one.
    line.resize(kTraceCapacity - 1);
  }
  OutputDebugStringW(line.c_str());
}

std::wstring controllerObjectName(const wchar_t* purpose, uint8_t bus, uint8_t devfn) {
  // Two hex digits, a hyphen, two more and the terminator need 6 of the 8 characters. For example,
  // bus 3 and devfn 0x1A give "03-1A".
  wchar_t location[8];
  std::swprintf(location, sizeof location / sizeof location[0], L"%02X-%02X", bus, devfn);
  return controllerObjectName(purpose, location);
}

std::wstring controllerObjectName(const wchar_t* purpose, std::wstring_view controller) {
  // The result is the fixed global prefix, then purpose, a hyphen and the controller text, e.g.
  // "...-eFuse-burn-03-1A".
  return std::wstring(L"Global\\Kelvarine-QZ6295-").append(purpose).append(L"-").append(controller);
}

std::wstring debugTag(std::initializer_list<std::wstring_view> names) {
  std::wstring tag = L"[Kelvarine]";
  for (const std::wstring_view name : names) {
    tag.append(L" [").append(name).append(L"]");
  }
  return tag;
}

void debugLog(std::initializer_list<std::wstring_view> names, std::wstring_view message) {
  const std::wstring line = debugTag(names).append(L" ").append(message);
  // "%ls" with the line as argument keeps a percent sign in the message from being read as a
  // format directive.
  debugTrace(L"%ls", line.c_str());
}

int getProductVersion(std::wstring& version) {
  const std::wstring path = getModuleFilePath();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) {
    return -1;
  }
  // The buffer is sized by the size query just made and filled by the next call.
  std::vector<unsigned char> info(size, 0);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    return -2;
  }
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* translations = nullptr;
  UINT translationBytes = 0;
  // The Translation block is an array of language/code-page pairs; only the first pair is used,
  // and at least one whole pair must be present.
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translations, &translationBytes) ||
      translations == nullptr || translationBytes < sizeof(Translation)) {
    return -3;
  }
  const auto* first = static_cast<const Translation*>(translations);
  wchar_t subBlock[kPathCapacity] = {};
  // %04x prints lower-case hex. For example, language 0x0409 and code page 0x04B0 give
  // "\StringFileInfo\040904b0\ProductVersion".
  std::swprintf(subBlock, kPathCapacity, L"\\StringFileInfo\\%04x%04x\\ProductVersion", first->language, first->codePage);
  void* text = nullptr;
  UINT textLength = 0;
  if (!VerQueryValueW(info.data(), subBlock, &text, &textLength) || text == nullptr) {
    return -4;
  }
  // text points into info, which is freed on return, so the string is copied into version here.
  version = static_cast<const wchar_t*>(text);
  return 0;
}

std::wstring getSystemDirectoryPath() {
  wchar_t path[kPathCapacity] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_SYSTEM, TRUE)) {
    return {};
  }
  return path;
}

std::wstring getModuleFilePath() {
  wchar_t path[kPathCapacity] = {};
  // A null module handle names the executable of the current process.
  const DWORD length = GetModuleFileNameW(nullptr, path, kPathCapacity);
  // A result equal to the buffer size is a cut path: no file lives there.
  if (length == 0 || length >= kPathCapacity) {
    return {};
  }
  return path;
}

std::wstring getDirectoryOfPath(const std::wstring& path) {
  const size_t at = lastSeparator(path, false);
  // at + 1 keeps the separator itself, e.g. "C:\dir\file" gives "C:\dir\".
  return at == std::wstring::npos ? path : path.substr(0, at + 1);
}

std::wstring getFileNameOfPath(const std::wstring& path) {
  const size_t at = lastSeparator(path, true);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}
