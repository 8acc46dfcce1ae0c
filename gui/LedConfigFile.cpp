#include "LedConfigFile.h"

#include "HexWord.h"
#include "IniHelper_Win.h"
#include "qz/win32.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

constexpr const wchar_t* kSection = L"LED";
constexpr const wchar_t* kGroupPrefixes[LED_GROUP_COUNT] = {L"S0", L"S3", L"S5", L"Disable"};
constexpr const wchar_t* kBlanks = L" \t";

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towlower(c));
  }
  return text;
}

// The file's section names, read as a list that grows until it is not cut.
// Windows, Wine and the profile stand-in leave a "[]" header out of the list;
// the list is walked to the length the call gives all the same, and an empty
// name in it is skipped, so that a service that did list one would neither
// end the walk early nor give an unnamed section.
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
  // A file's value may stand between blanks, and an empty one is 0.
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) {
    value = 0;
    return true;
  }
  return parseHexWord(text.substr(first, text.find_last_not_of(kBlanks) - first + 1), value);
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
