/*
 * Maps the LedConfig values onto the keys of the "LED" section and moves them through
 * IniHelper_Win. read checks in this order: the section names can be read, the section exists, no
 * section or key name repeats, and then each key in turn. A value that fails to parse is classed
 * by valueFault, which uses hexShaped to tell a number that is too large from text that is no
 * number. Failures of the helper itself become statuses through unreadable, which consults the
 * helper's lastFault.
 */
#include "LedConfigSection.h"

#include "HexText.h"
#include "IniHelper_Win.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// These are in the order of LedConfig's groups, so group = valueIndex / 5 indexes them directly.
constexpr const wchar_t* GROUP_PREFIXES[LED_GROUP_COUNT] = {L"S0", L"S3", L"S5", L"Disable"};
constexpr uint32_t VALUE_MAXIMUM = 0xFFFF;

// An empty text counts as blank too.
bool blank(const std::wstring& text) { return text.find_first_not_of(L" \t\r\n\v\f") == std::wstring::npos; }

std::vector<std::wstring> keyNames(int keys) {
  std::vector<std::wstring> names;
  for (int i = 0; i < keys; ++i) {
    // For example, keys 15 yields only the S0, S3 and S5 names, and 20 yields all of them.
    names.push_back(LedConfigSection::keyName(i));
  }
  return names;
}

// Whether text has the shape parseHexText takes, whatever the size of its
// number: the same text with every digit 0 reads. A digit before an x keeps
// its own value, or "8x0B" would pass as the prefix of "0x00".
bool hexShaped(std::wstring text) {
  // For example, "0x1FFFF" becomes "0x00000", which parses, so it is ValueTooWide. In "0x1G" the G
  // stays, so the text fails as ValueInvalid.
  for (size_t i = 0; i < text.size(); ++i) {
    const bool beforeX = i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X');
    if (hexDigitValue(text[i]) >= 0 && !beforeX) {
      text[i] = L'0';
    }
  }
  uint32_t zero = 0;
  // A maximum of 0 lets only a zero value through, which is all the rewritten text can hold.
  return parseHexText(text, 0, &zero);
}

// Why the file's text could not be read whole, after a read that failed.
LedConfigSection::Status unreadable(const IniHelper_Win& ini) {
  // This is only meaningful right after a helper call that failed, since it reports that call's
  // fault.
  switch (ini.lastFault()) {
  case IniHelper_Win::Fault::NulCharacter:
    return LedConfigSection::Status::HoldsNul;
  case IniHelper_Win::Fault::Utf16WithoutMark:
    return LedConfigSection::Status::Utf16NoMark;
  default:
    return LedConfigSection::Status::Unreadable;
  }
}

} // namespace

std::wstring LedConfigSection::keyName(int valueIndex) {
  // valueIndex must lie in 0..19. For example, 12 gives group 2 ("S5") and register 2, which is
  // "S5-A00D".
  const int group = valueIndex / LED_REGISTERS_PER_GROUP;
  const int reg = valueIndex % LED_REGISTERS_PER_GROUP;
  wchar_t key[32] = {};
  std::swprintf(key, 32, L"%ls-%04X", GROUP_PREFIXES[group], LED_FIRST_REGISTER + static_cast<uint32_t>(reg));
  return key;
}

std::wstring LedConfigSection::valueText(uint32_t value) {
  wchar_t text[16] = {};
  // %04X pads to four digits, e.g. 0x26 becomes "0x0026"; a larger value would print more digits.
  std::swprintf(text, 16, L"0x%04X", value);
  return text;
}

bool LedConfigSection::parseValue(const std::wstring& text, uint32_t& value) {
  return parseHexText(text, VALUE_MAXIMUM, &value);
}

LedConfigSection::Status LedConfigSection::valueFault(const std::wstring& text) {
  uint32_t value = 0;
  if (parseValue(text, value)) {
    return Status::Read;
  }
  return hexShaped(text) ? Status::ValueTooWide : Status::ValueInvalid;
}

LedConfigSection::Outcome LedConfigSection::read(IniHelper_Win& ini, int keys, EmptyKey empty, LedConfig& config) {
  std::vector<std::wstring> sections;
  // Section names are read first, so that an unreadable file is told apart from one lacking the
  // section.
  if (ini.readSectionNames(sections) != 0) {
    return {unreadable(ini), {}};
  }
  if (std::none_of(sections.begin(), sections.end(),
                   [](const std::wstring& name) { return IniHelper_Win::sameName(name, NAME); })) {
    return {Status::NoSection, {}};
  }
  const std::vector<std::wstring> names = keyNames(keys);
  std::wstring repeated;
  // 0 means no repeat, 1 means a repeat whose name is in repeated, and anything else is a read
  // failure.
  switch (ini.findRepeatedName(NAME, names, repeated)) {
  case 0:
    break;
  case 1:
    return {Status::NameRepeated, repeated};
  default:
    return {unreadable(ini), {}};
  }
  for (int i = 0; i < keys; ++i) {
    const std::wstring& key = names[static_cast<size_t>(i)];
    std::wstring text;
    if (ini.readString(NAME, key.c_str(), text) != 0) {
      // The key being read is reported with the failure.
      return {unreadable(ini), key};
    }
    if (blank(text)) {
      if (empty == EmptyKey::Refused) {
        return {Status::KeyEmpty, key};
      }
      // Under ReadsAsZero, a missing or blank key stores 0 rather than leaving the old value.
      config.values[i] = 0;
    } else if (!parseValue(text, config.values[i])) {
      return {valueFault(text), key};
    }
  }
  return {Status::Read, {}};
}

int LedConfigSection::write(IniHelper_Win& ini, int keys, const LedConfig& config) {
  for (int i = 0; i < keys; ++i) {
    // Writing stops at the first failure; keys already written stay in the file.
    const int status = ini.writeString(NAME, keyName(i).c_str(), valueText(config.values[i]).c_str());
    if (status != 0) {
      return status;
    }
  }
  return 0;
}
