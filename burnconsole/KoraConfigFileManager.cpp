/*
 * Opens one INI-format controller file through a helper it owns, and reads or writes the file's
 * PCI location, subsystem ID and LED groups. Every open first deletes the previous helper, so at
 * most one file is open at a time. A file is found by path, by controller number beside the
 * program, or by scanning those numbered files for a matching bus, device and function before
 * falling back to the default file. Reads that take one value check first for a repeated section
 * or key and record its name in m_repeatedName, so an ambiguous file is refused rather than read.
 */
#include "KoraConfigFileManager.h"

#include <cwchar>

#include "ControllerConfigFile.h"
#include "HexText.h"
#include "IniHelper_Win.h"
#include "KoraUtility.h"
#include "LedConfigSection.h"
#include "qz/crtnumbers.h"
#include "qz/win32.h"

namespace {

// openByLocation tries the numbered files 0 to 15 and no others.
constexpr int PER_CONTROLLER_FILES = 16;
constexpr const wchar_t* SUBSYSTEM_SECTION = ControllerConfigFile::EFUSE_SECTION;
constexpr const wchar_t* SUBSYSTEM_KEY = ControllerConfigFile::SUBSYSTEM_ID_KEY;
constexpr const wchar_t* LOCATION_SECTION = ControllerConfigFile::DEVICE_SECTION;
constexpr auto& LOCATION_KEYS = ControllerConfigFile::LOCATION_KEYS;

// The location keys are read the way Windows' C runtime reads base 16, keeping 8 bits.
uint8_t lowByteOfHex(const std::wstring& text) { return static_cast<uint8_t>(qz::crtWcstoul(text, 16) & 0xFF); }

// False for a folder and for a path that opens as something other than a
// regular file (a FIFO, a device): a file that cannot be opened is left to
// the reads, which fail on it as they always have.
bool isPlainFileOrNone(const std::wstring& path) {
  // Folders are refused first, because opening one with these flags fails and would otherwise pass
  // as a missing file.
  if (PathIsDirectoryW(path.c_str())) {
    return false;
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return true;
  }
  // The handle serves only to ask the type and is closed at once; a pipe or character device gives
  // false.
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_DISK;
}

} // namespace

KoraConfigFileManager::~KoraConfigFileManager() { close(); }

std::wstring KoraConfigFileManager::defaultFilePath() { return besideProgram(ControllerConfigFile::DEFAULT_NAME); }

std::wstring KoraConfigFileManager::besideProgram(const std::wstring& name) {
  // Without the program's own folder a bare name would land in the current
  // folder, where any file of that name could be burned from.
  const std::wstring program = getModuleFilePath();
  // An empty result, not a bare name, is what tells open that no default path exists.
  return program.empty() ? std::wstring() : getDirectoryOfPath(program) + name;
}

std::wstring KoraConfigFileManager::perControllerPath(int number) const {
  return besideProgram(ControllerConfigFile::perControllerName(number));
}

ResultCode KoraConfigFileManager::open(const std::wstring& path, bool create) {
  // Any earlier file is dropped and a fresh helper made before the path is checked, so an early
  // return leaves a helper that holds no open file.
  close();
  m_pIniHelper = new IniHelper_Win();
  const std::wstring filePath = path.empty() ? defaultFilePath() : path;
  if (filePath.empty()) {
    return RESULT_ERROR;
  }
  if (!isPlainFileOrNone(filePath)) {
    return CONFIG_NOT_A_FILE;
  }
  return m_pIniHelper->open(filePath.c_str(), create);
}

ResultCode KoraConfigFileManager::openByIndex(const uint8_t* index) {
  close();
  m_pIniHelper = new IniHelper_Win();
  // The number is read through the pointer and made into the per-controller name, whose file must
  // already exist.
  const std::wstring path = perControllerPath(*index);
  if (!PathFileExistsW(path.c_str())) {
    return RESULT_ERROR;
  }
  // Per-controller files are only opened, never created.
  return m_pIniHelper->open(path.c_str(), false);
}

ResultCode KoraConfigFileManager::openByLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function) {
  close();
  m_pIniHelper = new IniHelper_Win();
  for (int i = 0; i < PER_CONTROLLER_FILES; ++i) {
    const std::wstring path = perControllerPath(i);
    // A numbered file that is missing or fails to open is skipped, and the scan goes on to the
    // next number.
    if (PathFileExistsW(path.c_str()) && m_pIniHelper->open(path.c_str(), false) == 0) {
      if (matchesLocation(bus, device, function)) {
        return RESULT_OK;
      }
      // The helper is kept and reused for the next candidate; only its file is closed.
      m_pIniHelper->close();
    }
  }
  // With no numbered file matching, the default file is used; if it will not open either, the
  // helper is deleted so isOpen reports false.
  const ResultCode status = m_pIniHelper->open(defaultFilePath().c_str(), false);
  if (status != RESULT_OK) {
    close();
  }
  return status;
}

void KoraConfigFileManager::close() {
  delete m_pIniHelper;
  m_pIniHelper = nullptr;
}

std::wstring KoraConfigFileManager::filePath() const {
  return m_pIniHelper != nullptr ? m_pIniHelper->getFilePath() : std::wstring();
}

bool KoraConfigFileManager::isOpen() { return m_pIniHelper != nullptr && m_pIniHelper->isOpen(); }

ResultCode KoraConfigFileManager::validate() {
  if (!isOpen()) {
    // A helper that holds no open file is deleted; the result is RESULT_OK whether or not a file
    // remains open.
    close();
  }
  return RESULT_OK;
}

ResultCode KoraConfigFileManager::readValue(const wchar_t* section, const wchar_t* key, std::wstring& text) {
  // Cleared first, so a failed or missing read never leaves the caller's earlier text behind.
  text.clear();
  return m_pIniHelper->readString(section, key, text);
}

ResultCode KoraConfigFileManager::readLocation(uint8_t* bus, uint8_t* device, uint8_t* function) {
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  // Outputs are paired with the location keys by position, so the keys' order must stay bus,
  // device, function.
  uint8_t* outputs[LOCATION_KEYS.size()] = {bus, device, function};
  for (size_t i = 0; i < LOCATION_KEYS.size(); ++i) {
    std::wstring text;
    const ResultCode status = readValue(LOCATION_SECTION, LOCATION_KEYS[i], text);
    if (status != RESULT_OK) {
      return status;
    }
    if (text.empty()) {
      // Outputs for keys before the empty one have already been written by the time this returns.
      return RESULT_NOT_APPLICABLE;
    }
    *outputs[i] = lowByteOfHex(text);
  }
  return RESULT_OK;
}

ResultCode KoraConfigFileManager::writeLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function) {
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  const uint8_t* values[LOCATION_KEYS.size()] = {bus, device, function};
  for (size_t i = 0; i < LOCATION_KEYS.size(); ++i) {
    wchar_t text[8] = {};
    // Always four characters plus the terminator within eight, e.g. function 5 is written as
    // "0x05" and bus 0xA3 as "0xA3".
    std::swprintf(text, 8, L"0x%02X", static_cast<unsigned>(*values[i]));
    const ResultCode status = m_pIniHelper->writeString(LOCATION_SECTION, LOCATION_KEYS[i], text);
    if (status != RESULT_OK) {
      return status;
    }
  }
  return RESULT_OK;
}

bool KoraConfigFileManager::matchesLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function) {
  uint8_t fileBus = 0;
  uint8_t fileDevice = 0;
  uint8_t fileFunction = 0;
  // Short-circuits: a file that is not open or lacks a location key never matches, and the zero
  // defaults are never compared.
  return isOpen() && readLocation(&fileBus, &fileDevice, &fileFunction) == RESULT_OK && fileBus == *bus &&
         fileDevice == *device && fileFunction == *function;
}

ResultCode KoraConfigFileManager::readSubsystemIdText(std::wstring& text) {
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  // Of a key given twice the profile functions give the first, which need not
  // be the one the user meant to burn.
  switch (m_pIniHelper->findRepeatedName(SUBSYSTEM_SECTION, {SUBSYSTEM_KEY}, m_repeatedName)) {
  case 0:
    break;
  case 1:
    // A result of 1 means the key was found twice; its name was stored in m_repeatedName for the
    // caller's message.
    return CONFIG_NAME_REPEATED;
  default:
    return RESULT_ERROR;
  }
  const ResultCode status = readValue(SUBSYSTEM_SECTION, SUBSYSTEM_KEY, text);
  if (status != RESULT_OK) {
    return status;
  }
  // A key that is present but empty is reported the same way as a missing one.
  return text.empty() ? RESULT_NOT_APPLICABLE : RESULT_OK;
}

ResultCode KoraConfigFileManager::readSubsystemId(uint32_t* id) {
  std::wstring text;
  const ResultCode status = readSubsystemIdText(text);
  if (status != RESULT_OK) {
    return status;
  }
  // A text that does not fit in 32 bits is refused rather than cut down to size.
  return parseHexText(text, 0xFFFFFFFFu, id) ? RESULT_OK : CONFIG_VALUE_INVALID;
}

ResultCode KoraConfigFileManager::readLedConfig(LedConfig* config) {
  // Reset before the open check, so a failed call never leaves the previous call's reason in
  // ledReading().
  m_ledReading = {};
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  m_ledReading = LedConfigSection::read(*m_pIniHelper, LedConfigSection::POWER_STATE_KEYS,
                                       LedConfigSection::EmptyKey::Refused, *config);
  const LedConfigSection::Outcome& read = m_ledReading;
  switch (read.status) {
  case LedConfigSection::Status::Read:
    break;
  case LedConfigSection::Status::Unreadable:
  case LedConfigSection::Status::HoldsNul:
  case LedConfigSection::Status::Utf16NoMark:
    return RESULT_ERROR;
  case LedConfigSection::Status::NameRepeated:
    // The outcome carries the repeated name; it is copied so repeatedName() serves the LED read
    // just as it does the subsystem ID.
    m_repeatedName = read.name;
    return CONFIG_NAME_REPEATED;
  default:
    // A value the 16-bit register cannot hold is as unusable as a missing one.
    return RESULT_NOT_APPLICABLE;
  }
  for (int r = 0; r < LED_REGISTERS_PER_GROUP; ++r) {
    // The file has no keys for the Disable group, so each of its registers takes the S0 value.
    config->at(LED_POWER_DISABLE, r) = config->at(LED_POWER_S0, r);
  }
  return RESULT_OK;
}

ResultCode KoraConfigFileManager::writeLedConfig(const LedConfig* config) {
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  const ResultCode status = LedConfigSection::write(*m_pIniHelper, LedConfigSection::POWER_STATE_KEYS, *config);
  // The file is flushed only after every value has been written; a write failure is returned
  // without flushing.
  return status != RESULT_OK ? status : m_pIniHelper->flush();
}

ResultCode KoraConfigFileManager::copyToDirectory(const std::wstring& directory, bool appendFileName) {
  if (!isOpen()) {
    return RESULT_ERROR;
  }
  const std::wstring source = m_pIniHelper->getFilePath();
  // The file name is joined to `directory` with nothing in between, so the directory text must end
  // in a separator.
  const std::wstring destination = appendFileName ? directory + getFileNameOfPath(source) : directory;
  // FALSE lets CopyFileW replace an existing destination file.
  return CopyFileW(source.c_str(), destination.c_str(), FALSE) ? RESULT_OK : RESULT_ERROR;
}
