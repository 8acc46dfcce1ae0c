#include "ConfigFileCheck.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include "FuzzChoices.h"
#include "FuzzFile.h"
#include "FuzzInput.h"
#include "IniHelper_Win.h"
#include "IniShape.h"
#include "KoraConfigFileManager.h"
#include "LedConfigSection.h"
#include "ReferenceIni.h"
#include "ReferenceText.h"

namespace qzfuzz {

namespace {

constexpr uint32_t kUntouched = 0xA5A5A5A5u;

// The file as this check reads it, apart from the profile functions and the
// INI layer under them: the plain reading of its lines (after a UTF-8
// byte-order mark, or of its UTF-16 text after that mark). A text that
// reading cannot tell (UTF-16 without a mark, bytes that are no UTF-8, a
// NUL) has none: its values go unchecked here.
struct Plain {
  std::vector<ReferenceIniLine> lines;
  std::vector<ReferenceEntry> entries;

  std::wstring said(const wchar_t* section, const std::wstring& key) const {
    return referenceValueIn(entries, section, key);
  }
};

std::optional<Plain> plainReading(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  const std::optional<std::string> utf16Text = referenceUtf16AsUtf8(bytes);
  std::optional<std::vector<ReferenceIniLine>> lines = referenceIniLines(utf16Text ? *utf16Text : bytes);
  if (!lines) {
    return std::nullopt;
  }
  std::vector<ReferenceEntry> entries = lookupEntries(*lines);
  return Plain{std::move(*lines), std::move(entries)};
}

// Whether the file gives the section, or one of its keys, twice.
bool repeats(const Plain& plain, const wchar_t* section, const std::vector<std::wstring>& keys) {
  return sectionCount(plain.lines, section) > 1 ||
         std::any_of(keys.begin(), keys.end(),
                     [&](const std::wstring& key) { return keyCount(plain.lines, section, key) > 1; });
}

// Whether name (a key, or "[section]") is one the file gives twice.
bool givenTwice(const Plain& plain, const wchar_t* section, const std::wstring& name) {
  if (name == L"[" + std::wstring(section) + L"]") {
    return sectionCount(plain.lines, section) > 1;
  }
  return !name.empty() && keyCount(plain.lines, section, name) > 1 && sectionCount(plain.lines, section) <= 1;
}

// Why the file's text cannot be read whole, by a plain look at its bytes:
// after a UTF-16 byte-order mark, a zero code unit; without one, a zero byte,
// in text that is UTF-16 without its mark when its bytes pair up and at least
// half of the pairs are one non-zero byte and one zero byte, the zero always
// on the same side; otherwise a NUL character. None when nothing keeps it.
std::optional<LedConfigSection::Status> referenceTextFault(std::string_view bytes) {
  using Status = LedConfigSection::Status;
  const bool marked = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                           (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (marked) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
        return Status::HoldsNul;
      }
    }
    return std::nullopt;
  }
  if (bytes.find('\0') == std::string_view::npos) {
    return std::nullopt;
  }
  if (bytes.size() % 2 != 0) {
    return Status::HoldsNul;
  }
  size_t zeroSecond = 0;
  size_t zeroFirst = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    zeroSecond += bytes[i] != '\0' && bytes[i + 1] == '\0' ? 1 : 0;
    zeroFirst += bytes[i] == '\0' && bytes[i + 1] != '\0' ? 1 : 0;
  }
  const size_t pairs = bytes.size() / 2;
  return 2 * zeroSecond >= pairs || 2 * zeroFirst >= pairs ? Status::Utf16NoMark : Status::HoldsNul;
}

// An LED reading of a file whose text cannot be read whole ends with the
// reference's reason, and only such a reading does.
std::string checkTextFault(const char* reader, const LedConfigSection::Outcome& outcome,
                           std::optional<LedConfigSection::Status> fault) {
  using Status = LedConfigSection::Status;
  const bool saysFault = outcome.status == Status::HoldsNul || outcome.status == Status::Utf16NoMark;
  if (fault ? outcome.status == *fault : !saysFault) {
    return {};
  }
  return std::string(reader) + " ends the LED reading with " + std::to_string(static_cast<int>(outcome.status)) +
         ", the reference finds " + (fault ? std::to_string(static_cast<int>(*fault)) : std::string("no fault of the text"));
}

std::vector<std::wstring> ledKeys(int keys) {
  std::vector<std::wstring> list;
  for (int i = 0; i < keys; ++i) {
    list.push_back(LedConfigSection::keyName(i));
  }
  return list;
}

std::string checkSubsystemId(const std::wstring& file, const std::optional<Plain>& plain) {
  KoraConfigFileManager config;
  if (config.open(file, false) != 0) {
    return "the configuration file does not open";
  }
  uint32_t id = kUntouched;
  const ResultCode status = config.readSubsystemId(&id);
  if (!plain) {
    return {};
  }
  const bool repeated = repeats(*plain, L"eFuse", {L"SubsystemID"});
  if (status == CONFIG_NAME_REPEATED && !givenTwice(*plain, L"eFuse", config.repeatedName())) {
    return "the subsystem ID is refused as given twice, naming '" + narrow(config.repeatedName()) +
           "', which the file does not give twice";
  }
  const std::wstring said = plain->said(L"eFuse", L"SubsystemID");
  if (status != 0) {
    const bool readable = !repeated && referenceHex(said, 0xFFFFFFFFu);
    return readable ? "the subsystem ID '" + narrow(said) + "' is refused (" + std::to_string(status) + ")"
                    : std::string();
  }
  if (repeated) {
    return "the subsystem ID is read from a file that gives it twice";
  }
  if (referenceHex(said, 0xFFFFFFFFu) != std::optional<uint32_t>(id)) {
    return "the subsystem ID '" + narrow(said) + "' is read as " + hexNumber(id);
  }
  return {};
}

// Why a reading of the LED keys ended, told against the reference: the key it
// names is the first of `keys` whose text is blank (when blanks are refused),
// no hexadecimal number, or one above 0xFFFF, and the fault is that one.
std::string checkLedReason(const Plain& plain, const LedConfigSection::Outcome& outcome, int keys,
                           bool blankRefused) {
  using Status = LedConfigSection::Status;
  if (outcome.status != Status::KeyEmpty && outcome.status != Status::ValueInvalid &&
      outcome.status != Status::ValueTooWide) {
    return {};
  }
  for (int i = 0; i < keys; ++i) {
    const std::wstring key = LedConfigSection::keyName(i);
    const std::wstring said = plain.said(LedConfigSection::NAME, key);
    std::optional<Status> fault;
    if (iniTrimmed(said).empty()) {
      fault = blankRefused ? std::optional<Status>(Status::KeyEmpty) : std::nullopt;
    } else if (!referenceHex(said, 0xFFFF)) {
      fault = referenceHexShape(said) ? Status::ValueTooWide : Status::ValueInvalid;
    }
    if (!fault) {
      continue;
    }
    if (key != outcome.name || *fault != outcome.status) {
      return "the LED reading ends at " + narrow(outcome.name) + " with fault " +
             std::to_string(static_cast<int>(outcome.status)) + ", the reference at " + narrow(key) + " '" +
             narrow(said) + "' with fault " + std::to_string(static_cast<int>(*fault));
    }
    return {};
  }
  return "the LED reading ends at " + narrow(outcome.name) + ", where the reference finds every key usable";
}

// Whether every LED key of the file's one LED section has a value the
// plain reading takes (an empty one read as emptyValue).
bool ledValuesReadable(const Plain& plain, int keys, std::optional<uint32_t> emptyValue) {
  if (sectionCount(plain.lines, LedConfigSection::NAME) != 1) {
    return false;
  }
  for (int i = 0; i < keys; ++i) {
    const std::wstring said = plain.said(LedConfigSection::NAME, LedConfigSection::keyName(i));
    if (!(iniTrimmed(said).empty() ? emptyValue : referenceHex(said, 0xFFFF))) {
      return false;
    }
  }
  return true;
}

std::string checkFuseforgeLed(const std::wstring& file, const std::optional<Plain>& plain,
                              std::optional<LedConfigSection::Status> textFault) {
  KoraConfigFileManager config;
  config.open(file, false);
  LedConfig led;
  const ResultCode status = config.readLedConfig(&led);
  if (std::string problem = checkTextFault("Fuseforge", config.ledReading(), textFault); !problem.empty()) {
    return problem;
  }
  if (!plain) {
    return {};
  }
  const bool repeated = repeats(*plain, LedConfigSection::NAME, ledKeys(LedConfigSection::POWER_STATE_KEYS));
  if (status == CONFIG_NAME_REPEATED && !givenTwice(*plain, LedConfigSection::NAME, config.repeatedName())) {
    return "the LED configuration is refused as given twice, naming '" + narrow(config.repeatedName()) +
           "', which the file does not give twice";
  }
  if (status != 0) {
    if (!repeated && ledValuesReadable(*plain, LedConfigSection::POWER_STATE_KEYS, std::nullopt)) {
      return "the LED configuration of a file whose values all read is refused (" + std::to_string(status) + ")";
    }
    return checkLedReason(*plain, config.ledReading(), LedConfigSection::POWER_STATE_KEYS, true);
  }
  if (repeated) {
    return "the LED configuration is read from a file that gives a key twice";
  }
  for (int i = 0; i < LedConfigSection::POWER_STATE_KEYS; ++i) {
    const std::wstring said = plain->said(LedConfigSection::NAME, LedConfigSection::keyName(i));
    if (referenceHex(said, 0xFFFF) != std::optional<uint32_t>(led.values[i])) {
      return "LED value " + narrow(LedConfigSection::keyName(i)) + " '" + narrow(said) + "' is read as " +
             hexNumber(led.values[i]);
    }
  }
  for (int i = LedConfigSection::POWER_STATE_KEYS; i < LedConfigSection::ALL_KEYS; ++i) {
    if (led.values[i] != led.values[i - LedConfigSection::POWER_STATE_KEYS]) {
      return "the Disable group read is not a copy of S0";
    }
  }
  return {};
}

// Netvise's reading: a missing or empty key is 0. What it reads, written to
// a new file, reads back the same.
std::string checkLedSection(const std::wstring& file, const std::optional<Plain>& plain,
                            std::optional<LedConfigSection::Status> textFault) {
  IniHelper_Win ini;
  ini.open(file.c_str(), false);
  LedConfig led;
  const LedConfigSection::Outcome outcome =
      LedConfigSection::read(ini, LedConfigSection::ALL_KEYS, LedConfigSection::EmptyKey::ReadsAsZero, led);
  if (std::string problem = checkTextFault("Netvise", outcome, textFault); !problem.empty()) {
    return problem;
  }
  if (!plain) {
    return {};
  }
  if (outcome.status == LedConfigSection::Status::NameRepeated &&
      !givenTwice(*plain, LedConfigSection::NAME, outcome.name)) {
    return "Netvise refuses the LED section as giving '" + narrow(outcome.name) + "' twice, which the file does not";
  }
  const bool repeated = repeats(*plain, LedConfigSection::NAME, ledKeys(LedConfigSection::ALL_KEYS));
  if (outcome.status != LedConfigSection::Status::Read) {
    if (!repeated && ledValuesReadable(*plain, LedConfigSection::ALL_KEYS, 0)) {
      return "Netvise refuses an LED section whose values all read, at '" + narrow(outcome.name) + "'";
    }
    return checkLedReason(*plain, outcome, LedConfigSection::ALL_KEYS, false);
  }
  if (repeated) {
    return "Netvise reads the LED section from a file that gives it, or one of its keys, twice";
  }
  for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
    const std::wstring said = plain->said(LedConfigSection::NAME, LedConfigSection::keyName(i));
    const std::optional<uint32_t> expected = iniTrimmed(said).empty() ? std::optional<uint32_t>(0) : referenceHex(said, 0xFFFF);
    if (expected != std::optional<uint32_t>(led.values[i])) {
      return "the LED section's " + narrow(LedConfigSection::keyName(i)) + " '" + narrow(said) + "' is read as " +
             hexNumber(led.values[i]);
    }
  }
  const std::wstring copy = file + L".written";
  IniHelper_Win written;
  written.open(copy.c_str(), true);
  LedConfig reread;
  if (LedConfigSection::write(written, LedConfigSection::ALL_KEYS, led) != 0 ||
      LedConfigSection::read(written, LedConfigSection::ALL_KEYS, LedConfigSection::EmptyKey::Refused, reread).status !=
          LedConfigSection::Status::Read ||
      !std::equal(led.values, led.values + LedConfigSection::ALL_KEYS, reread.values)) {
    return "the LED values read, written to a new file, do not read back the same";
  }
  std::filesystem::remove(std::filesystem::path(copy));
  return {};
}

// The location keys read as the C runtime's wcstoul reads base 16, kept to
// 8 bits; the first empty one ends the reading with 1.
// A file that holds a NUL character cannot be read whole (-1).
std::string checkLocation(const std::wstring& file, const std::optional<Plain>& plain, bool holdsNul) {
  KoraConfigFileManager config;
  config.open(file, false);
  uint8_t read[3] = {0xA5, 0xA5, 0xA5};
  const ResultCode status = config.readLocation(&read[0], &read[1], &read[2]);
  if (status == RESULT_ERROR) {
    return holdsNul ? std::string() : "the location of a file without a NUL character is unreadable";
  }
  if (!plain) {
    return {};
  }
  const wchar_t* keys[3] = {L"Bus", L"Device", L"Function"};
  for (int i = 0; i < 3; ++i) {
    const std::wstring said = plain->said(L"Device", keys[i]);
    if (said.empty()) {
      return status == RESULT_NOT_APPLICABLE ? std::string()
                                             : "[Device] " + narrow(keys[i]) + " is empty, yet the location reads";
    }
    const auto expected = static_cast<uint8_t>(referenceWcstoul(said, 16) & 0xFF);
    if (read[i] != expected) {
      return "[Device] " + narrow(keys[i]) + " '" + narrow(said) + "' reads as " + hexNumber(read[i]) + ", expected " +
             hexNumber(expected);
    }
  }
  return status == RESULT_OK ? std::string() : "a whole location does not read";
}

// A file of whole lines, one for each byte of the input: a section header
// of the file, or one of its keys with a value of some shape. Files that
// give a name twice, or every key but one, are a few bytes away.
std::string linesOf(std::string_view input) {
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> list = {L"[LED]", L"[eFuse]", L"[Device]", L"[PHY Template]", L"[ led ]",
                                      L"SubsystemID", L"Bus", L"Device", L"Function"};
    for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
      list.push_back(LedConfigSection::keyName(i));
    }
    return list;
  }();
  static const char* const values[] = {"=0x1", "=2", "=", " = 0xE000 ", "=zz", "=0x10000", "=-1", "=0x12345678"};
  std::string text;
  for (const char byte : input) {
    const auto b = static_cast<uint8_t>(byte);
    const std::wstring& name = names[b % names.size()];
    text += narrow(name);
    if (name[0] != L'[') {
      text += values[b / names.size() % std::size(values)];
    }
    text += "\n";
  }
  return text;
}

std::string checkFile(std::string_view input);

} // namespace

std::string checkConfigFile(std::string_view input) {
  if (shapedInput(input)) {
    static const IniShape shape = [] {
      IniShape::Section led{narrow(LedConfigSection::NAME), {}};
      for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
        led.keys.push_back(narrow(LedConfigSection::keyName(i)));
      }
      return IniShape{{led, {"eFuse", {"SubsystemID"}}, {"Device", {"Bus", "Device", "Function"}},
                       {"PHY Template", {"PHYExt40"}}},
                      {}};
    }();
    FuzzChoices choices(input.substr(1));
    return checkBuilt(shape.file(choices), checkFile);
  }
  if (std::string problem = checkFile(input); !problem.empty()) {
    return problem;
  }
  if (std::string problem = checkFile(linesOf(input)); !problem.empty()) {
    return "in the file of lines\n" + linesOf(input) + problem;
  }
  return {};
}

namespace {

std::string checkFile(std::string_view input) {
  const FuzzFile config("config", ".cfg", input);
  const std::wstring file = config.path().wstring();
  const std::optional<Plain> plain = plainReading(input);
  const bool holdsNul = input.find('\0') != std::string_view::npos;
  const std::optional<LedConfigSection::Status> textFault = referenceTextFault(input);
  std::string problem = checkSubsystemId(file, plain);
  if (problem.empty()) {
    problem = checkFuseforgeLed(file, plain, textFault);
  }
  if (problem.empty()) {
    problem = checkLedSection(file, plain, textFault);
  }
  if (problem.empty()) {
    problem = checkLocation(file, plain, holdsNul);
  }
  if (problem.empty() && !config.holds(input)) {
    problem = "reading the configuration file changed it";
  }
  return problem;
}

} // namespace

} // namespace qzfuzz
