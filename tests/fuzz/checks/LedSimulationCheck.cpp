#include "LedSimulationCheck.h"

#include <algorithm>
#include <cwchar>

#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniShape.h"
#include "LedSimulationReading.h"
#include "ReferenceIni.h"

namespace qzfuzz {

namespace {

// A quoted value keeps the blanks before its number: spaces and tabs are
// passed over, as the C runtime's number readers pass them.
std::optional<uint32_t> expectedValue(const std::wstring& quoted) {
  size_t first = 0;
  while (first < quoted.size() && (quoted[first] == L' ' || quoted[first] == L'\t')) {
    ++first;
  }
  const std::wstring text = quoted.substr(first);
  if (text.empty()) {
    return std::nullopt;
  }
  size_t at = text.starts_with(L"0x") || text.starts_with(L"0X") ? 2 : 0;
  uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const wchar_t c = text[at];
    const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                      : c >= L'a' && c <= L'f' ? c - L'a' + 10
                      : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                               : -1;
    if (digit < 0) {
      break;
    }
    value = std::min<uint64_t>(value * 16 + static_cast<unsigned>(digit), 0xFFFFFFFFu);
  }
  return static_cast<uint32_t>(value & 0xFFFF);
}

const wchar_t* const kGroups[] = {L"S0", L"S3", L"S5", L"Disable"};

std::wstring keyOf(size_t i) {
  wchar_t key[24];
  std::swprintf(key, 24, L"%ls-A00%lc", kGroups[i / 5], static_cast<wchar_t>(L'B' + i % 5));
  return key;
}

std::string checkFile(std::string_view input) {
  const std::optional<qzsim::LedValues> values =
      qzsim::readLedSimulationFile(FuzzFile("simulation", ".cfg", input).path());
  if (!values) {
    const bool plainText = referenceValue(input, L"LED", L"S0-A00B").has_value();
    return plainText ? "a simulation file that exists does not read" : std::string();
  }
  const std::optional<std::vector<ReferenceEntry>> entries = referenceEntries(input);
  if (!entries) {
    return {};  // no plain reading of this file's text
  }
  for (size_t i = 0; i < values->size(); ++i) {
    const std::wstring key = keyOf(i);
    const std::optional<std::wstring> text = referenceValueIn(*entries, L"LED", key);
    if ((*values)[i] != expectedValue(*text)) {
      return "LED simulation key " + narrow(key) + " '" + narrow(*text) + "' reads as " +
             ((*values)[i] ? hexNumber(*(*values)[i]) : "none");
    }
  }
  return {};
}

} // namespace

std::string checkLedSimulation(std::string_view input) {
  if (!shapedInput(input)) {
    return checkFile(input);
  }
  static const IniShape shape = [] {
    IniShape::Section section{"LED", {}};
    for (size_t i = 0; i < 20; ++i) {
      section.keys.push_back(narrow(keyOf(i)));
    }
    return IniShape{{section}, {}};
  }();
  FuzzChoices choices(input.substr(1));
  return checkBuilt(shape.file(choices), checkFile);
}

} // namespace qzfuzz
