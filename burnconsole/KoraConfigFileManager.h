// The controller configuration file ("qz6295.cfg" beside the program by
// default): an INI file with the sections "Device", "eFuse", "LED" and
// "PHY Template", read and written through the INI helper. A copy of it in the
// system directory's drivers folder is the driver's LED simulation file.
#pragma once
#include <cstdint>
#include <string>

#include "KoraTypes.h"
#include "LedConfigSection.h"
#include "ResultCode.h"

class IniHelper_Win;

// A value in the file that is not a number of the expected size.
constexpr ResultCode CONFIG_VALUE_INVALID = -2;
// A section or key to be read is given twice in the file (repeatedName()):
// which of its values the user meant cannot be told.
constexpr ResultCode CONFIG_NAME_REPEATED = -3;
// The path names something other than a regular file (a FIFO, a device):
// reading it could wait for ever or never end.
constexpr ResultCode CONFIG_NOT_A_FILE = -4;

class KoraConfigFileManager {
public:
  KoraConfigFileManager() = default;
  KoraConfigFileManager(const KoraConfigFileManager&) = delete;
  KoraConfigFileManager& operator=(const KoraConfigFileManager&) = delete;

  virtual ~KoraConfigFileManager();
  // An empty path opens the default file; create makes a missing file
  // (-1: missing and create false, or no default file because the program's
  // folder is not known; -2: it cannot be created; CONFIG_NOT_A_FILE).
  virtual ResultCode open(const std::wstring& path, bool create);
  virtual ResultCode openByIndex(const uint8_t* index);
  virtual ResultCode openByLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function);
  virtual void close();
  virtual bool isOpen();
  virtual ResultCode validate();
  virtual ResultCode readLocation(uint8_t* bus, uint8_t* device, uint8_t* function);
  virtual ResultCode writeLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function);
  virtual bool matchesLocation(const uint8_t* bus, const uint8_t* device, const uint8_t* function);
  // 0, 1 for an empty or missing key, -1 when not open or the file holds a NUL
  // character (its text cannot be read whole), CONFIG_VALUE_INVALID for a text
  // that is not a 32-bit hexadecimal number, CONFIG_NAME_REPEATED.
  virtual ResultCode readSubsystemId(uint32_t* id);
  // The "SubsystemID" text as the file holds it: 0, 1 when empty or missing,
  // -1 when not open or unreadable, CONFIG_NAME_REPEATED.
  virtual ResultCode readSubsystemIdText(std::wstring& text);
  // The S0, S3 and S5 groups; the Disable group becomes a copy of S0. A key
  // that is missing, empty, not hexadecimal or above 0xFFFF gives 1 and ends
  // the reading (ledReading() names it and says why); a file whose text cannot
  // be read whole (a NUL character, UTF-16 without a byte-order mark: ledReading()
  // says which) gives -1; a file that gives the section or one of the 15 keys
  // twice, CONFIG_NAME_REPEATED.
  virtual ResultCode readLedConfig(LedConfig* config);
  virtual ResultCode writeLedConfig(const LedConfig* config);
  // Copies the open file to `directory` followed by the file's own name when
  // appendFileName, else to `directory` as the whole destination path,
  // replacing a file there. The caller makes sure the path stays where it
  // should: the LED simulation's path comes checked from LedSimulationFile.
  virtual ResultCode copyToDirectory(const std::wstring& directory, bool appendFileName);

  // The path of the open file; empty when none is open.
  std::wstring filePath() const;

  // The name given twice that made the last read CONFIG_NAME_REPEATED: a key,
  // or a section as "[eFuse]".
  const std::wstring& repeatedName() const { return m_repeatedName; }
  // Why the last readLedConfig failed, and at which key.
  const LedConfigSection::Outcome& ledReading() const { return m_ledReading; }

  // The file in use by default: "qz6295.cfg" in the program's own folder;
  // empty when that folder cannot be found (its path does not fit).
  static std::wstring defaultFilePath();

private:
  static std::wstring besideProgram(const std::wstring& name);
  ResultCode readValue(const wchar_t* section, const wchar_t* key, std::wstring& text);
  std::wstring perControllerPath(int number) const;

  IniHelper_Win* m_pIniHelper = nullptr;
  std::wstring m_repeatedName;
  LedConfigSection::Outcome m_ledReading;
};
