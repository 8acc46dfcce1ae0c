#include "LedSimulationCheck.h"

#include <cwchar>

#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniShape.h"
#include "LedSimulationReading.h"
#include "ReferenceIni.h"
#include "ReferenceText.h"

namespace qzfuzz {

namespace {

// The programs' reading of a value: wcstoul in base 16 (blanks, a sign, a
// prefix), kept to 16 bits as the burn keeps it. Blanks alone are no value.
std::optional<uint32_t> expectedValue(const std::wstring& text) {
  if (withoutCBlanks(text).empty()) {
    return std::nullopt;
  }
  return referenceWcstoul(text, 16) & 0xFFFF;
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
    const std::optional<uint32_t> read = (*values)[i];
    if (read != expectedValue(*text)) {
      return "LED simulation key " + narrow(key) + " '" + narrow(*text) + "' reads as " +
             (read ? hexNumber(*read) : "none");
    }
    // What the burn takes, the preview shows as the burn writes it.
    if (const std::optional<uint32_t> burned = referenceHex(*text, 0xFFFF); burned && read != burned) {
      return "LED simulation key " + narrow(key) + " '" + narrow(*text) + "' previews as " +
             (read ? hexNumber(*read) : "none") + ", the burn writes " + hexNumber(*burned);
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
