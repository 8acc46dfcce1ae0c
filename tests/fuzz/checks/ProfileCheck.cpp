#include "ProfileCheck.h"

#include <algorithm>
#include <map>
#include <vector>

#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniHelper_Win.h"
#include "IniShape.h"
#include "ReferenceIni.h"
#include "qz/win32.h"

namespace qzfuzz {

namespace {

using Values = std::map<std::pair<std::wstring, std::wstring>, std::wstring>;

// A list of names (each ended by NUL) as the profile functions give it.
std::vector<std::wstring> names(const wchar_t* section, const std::wstring& file, DWORD size) {
  std::vector<wchar_t> buffer(size, L'\0');
  const DWORD length = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str());
  std::vector<std::wstring> list;
  for (const wchar_t* at = buffer.data(); at < buffer.data() + length && *at != L'\0'; at += list.back().size() + 1) {
    list.emplace_back(at);
  }
  return list;
}

constexpr const wchar_t* kAbsent = L"\x1F(none)";

std::wstring valueOf(const std::wstring& section, const std::wstring& key, const std::wstring& file, DWORD size,
                     const wchar_t* fallback = kAbsent) {
  std::vector<wchar_t> buffer(size, L'\0');
  GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback, buffer.data(), size, file.c_str());
  return buffer.data();
}

// Every value the profile functions list; the INI helper must read each the same.
std::string readAll(const std::wstring& file, DWORD size, bool holdsNul, Values& values) {
  IniHelper_Win ini;
  ini.open(file.c_str(), false);
  for (const std::wstring& section : names(nullptr, file, size)) {
    for (const std::wstring& key : names(section.c_str(), file, size)) {
      // A name listed from a file with a NUL character may be only a part
      // of a key's name: the helper then reads its empty default.
      const std::wstring value = valueOf(section, key, file, size, L"");
      std::wstring helperValue;
      const int status = ini.readString(section.c_str(), key.c_str(), helperValue);
      if (status != (holdsNul ? -1 : 0) || helperValue != value) {
        return "the INI helper reads [" + narrow(section) + "] " + narrow(key) + " as '" + narrow(helperValue) +
               "' (" + std::to_string(status) + "), the profile functions as '" + narrow(value) + "'";
      }
      values.emplace(std::make_pair(section, key), valueOf(section, key, file, size));
    }
  }
  return {};
}

bool holdsNul(const std::string& bytes) {
  // UTF-16 of either byte order: a NUL is a unit of two zero bytes.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
      if (bytes[at] == '\0' && bytes[at + 1] == '\0') {
        return true;
      }
    }
    return false;
  }
  return bytes.find('\0') != std::string::npos;
}

std::wstring upToNul(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

// How a value written reads back: without blanks around it and without a
// pair of quotes around it.
std::wstring readBack(const std::wstring& written) {
  std::wstring value = iniTrimmed(written);
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Each key a lookup finds reads as its line says, by a plain reading of the text.
std::string checkAgainstLines(const std::string& bytes, const std::wstring& file, DWORD size) {
  const std::optional<std::vector<ReferenceIniLine>> lines = referenceIniLines(bytes);
  if (!lines) {
    return {};
  }
  for (const ReferenceEntry& entry : lookupEntries(*lines)) {
    if (!entry.value) {
      continue;
    }
    if (const std::wstring read = valueOf(entry.section, entry.key, file, size); read != *entry.value) {
      return "[" + narrow(entry.section) + "] " + narrow(entry.key) + " reads as '" + narrow(read) +
             "', its line says '" + narrow(*entry.value) + "'";
    }
  }
  return {};
}

// The section, key and value to write and a file, from choices: names of
// the file's or others, in the shapes a caller may give them.
std::string shapedWrite(std::string_view choiceBytes) {
  static const IniShape shape{{{"LED", {"S0-A00B", "S0-A00C", "S3-A00B"}}, {"eFuse", {"SubsystemID"}}, {"s", {"k"}}},
                              {"1", "0x1234", "a b", ""}};
  static const char* const sections[] = {"LED", "eFuse", "s", "new", "", "[s]"};
  static const char* const keys[] = {"S0-A00B", "SubsystemID", "k", "S0-A00C", "other", "", ";k", "k=v"};
  FuzzChoices choices(choiceBytes);
  std::string write = IniShape::name(choices, choices.oneOf(sections)) + "\n";
  write += IniShape::name(choices, choices.oneOf(keys)) + "\n";
  write += shape.value(choices) + "\n";
  return write + shape.file(choices);
}

std::string checkParts(std::string_view input);

} // namespace

std::string checkProfile(std::string_view input) {
  return shapedInput(input) ? checkBuilt(shapedWrite(input.substr(1)), checkParts) : checkParts(input);
}

namespace {

std::string checkParts(std::string_view input) {
  const std::vector<std::string_view> parts = lines(input, 4);
  if (parts.size() < 4) {
    return {};
  }
  const std::wstring section = upToNul(wideText(parts[0]));
  const std::wstring key = upToNul(wideText(parts[1]));
  const std::wstring value = upToNul(wideText(parts[2]));
  const std::string bytes(parts[3]);
  const FuzzFile profile("profile", ".ini", bytes);
  const std::wstring file = profile.path().wstring();
  const DWORD size = static_cast<DWORD>(input.size() + 64);

  Values before;
  std::string problem = readAll(file, size, holdsNul(bytes), before);
  if (problem.empty()) {
    problem = checkAgainstLines(bytes, file, size);
  }
  // A key line that starts as a section header or a comment reads as
  // one, on Windows as here: such a key cannot be read back anywhere.
  const std::wstring keyName = iniTrimmed(key);
  const bool keyReadable = keyName.empty() || (keyName[0] != L'[' && keyName[0] != L';');
  if (problem.empty() && keyReadable) {
    if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
      if (!profile.holds(bytes)) {
        problem = "a refused write of [" + narrow(section) + "] " + narrow(key) + " changed the file";
      }
    } else if (const std::wstring read = valueOf(section, key, file, size); read != readBack(value)) {
      problem = "[" + narrow(section) + "] " + narrow(key) + "=" + narrow(value) + " written, reads back as '" +
                narrow(read) + "'";
    } else {
      for (const auto& [name, was] : before) {
        const bool written = sameIniName(name.first, section) && sameIniName(name.second, key);
        if (!written && valueOf(name.first, name.second, file, size) != was) {
          problem = "writing [" + narrow(section) + "] " + narrow(key) + " changed [" + narrow(name.first) + "] " +
                    narrow(name.second);
          break;
        }
      }
    }
  }
  return problem;
}

} // namespace

} // namespace qzfuzz
