#include "LedConfigFile.h"

#include "IniHelper_Win.h"
#include "qz/win32.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

constexpr const wchar_t* kSection = L"LED";
constexpr const wchar_t* kGroupPrefixes[LED_GROUP_COUNT] = {L"S0", L"S3", L"S5", L"Disable"};
constexpr uint32_t kLargestValue = 0xFFFF;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towlower(c));
  }
  return text;
}

// The file's section names, read as a list that grows until it is not cut.
// The list is walked to the length the call gives, not to the first empty
// name: a "[]" header may be listed as one, and the names after it count too.
std::vector<std::wstring> sectionNames(const std::wstring& path) {
  for (DWORD size = 256;; size *= 2) {
    std::vector<wchar_t> buffer(size, L'\0');
    const DWORD length = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer.data(), size, path.c_str());
    if (length == size - 2 && size < (1u << 24)) {
      continue;
    }
    std::vector<std::wstring> names;
    for (size_t start = 0; start < length;) {
      const std::wstring name(buffer.data() + start);
      if (!name.empty()) {
        names.push_back(name);
      }
      start += name.size() + 1;
    }
    return names;
  }
}

} // namespace

std::wstring LedConfigFile::keyName(int valueIndex) {
  const int group = valueIndex / LED_REGISTERS_PER_GROUP;
  const int reg = valueIndex % LED_REGISTERS_PER_GROUP;
  wchar_t registerName[8];
  std::swprintf(registerName, 8, L"%04X", LED_FIRST_REGISTER + static_cast<uint32_t>(reg));
  return std::wstring(kGroupPrefixes[group]) + L"-" + registerName;
}

std::wstring LedConfigFile::valueText(uint32_t value) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%04X", value);
  return text;
}

bool LedConfigFile::parseValue(const std::wstring& text, uint32_t& value) {
  size_t first = 0;
  size_t end = text.size();
  while (first < end && isBlank(text[first])) {
    ++first;
  }
  while (end > first && isBlank(text[end - 1])) {
    --end;
  }
  if (first == end) {
    value = 0;
    return true;
  }
  if (end - first > 2 && text[first] == L'0' && (text[first + 1] == L'x' || text[first + 1] == L'X')) {
    first += 2;
  }
  uint32_t result = 0;
  for (size_t i = first; i < end; ++i) {
    if (!std::iswxdigit(text[i])) {
      return false;
    }
    const wchar_t c = static_cast<wchar_t>(std::towlower(text[i]));
    result = (result << 4) | static_cast<uint32_t>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    if (result > kLargestValue) {
      return false;
    }
  }
  value = result;
  return true;
}

bool LedConfigFile::hasSection(const std::wstring& path, const std::wstring& section) {
  const std::wstring wanted = lowered(section);
  for (const std::wstring& name : sectionNames(path)) {
    if (lowered(name) == wanted) {
      return true;
    }
  }
  return false;
}

LedConfigFile::ReadResult LedConfigFile::read(const std::wstring& path, LedConfig& config) {
  IniHelper_Win ini;
  if (ini.open(path.c_str(), false) != 0) {
    return ReadResult::Missing;
  }
  if (!hasSection(path, kSection)) {
    return ReadResult::Invalid;
  }
  LedConfig read;
  for (int i = 0; i < kValueCount; ++i) {
    std::wstring text;
    if (ini.readString(kSection, keyName(i).c_str(), text) != 0 || !parseValue(text, read.values[i])) {
      return ReadResult::Invalid;
    }
  }
  config = read;
  return ReadResult::Read;
}

bool LedConfigFile::write(const std::wstring& path, const LedConfig& config) {
  IniHelper_Win ini;
  if (ini.open(path.c_str(), true) != 0) {
    return false;
  }
  for (int i = 0; i < kValueCount; ++i) {
    if (ini.writeString(kSection, keyName(i).c_str(), valueText(config.values[i]).c_str()) != 0) {
      return false;
    }
  }
  return true;
}
