/*
 * Reads and writes the LED section of a controller configuration file through the INI helper,
 * keeping the caller's values unless the whole section reads well.
 */
#include "LedConfigFile.h"

#include "IniHelper_Win.h"
#include "LedConfigSection.h"

LedConfigFile::ReadResult LedConfigFile::read(const std::wstring& path, LedConfig& config,
                                              LedConfigSection::Outcome* why) {
  IniHelper_Win ini;
  if (ini.open(path.c_str(), false) != 0) {
    return ReadResult::Missing;
  }
  // Reading into a copy keeps config untouched when any key fails.
  LedConfig read = config;
  const LedConfigSection::Outcome outcome =
      LedConfigSection::read(ini, LedConfigSection::ALL_KEYS, LedConfigSection::EmptyKey::ReadsAsZero, read);
  // why receives the outcome for every status, Read included.
  if (why != nullptr) {
    *why = outcome;
  }
  switch (outcome.status) {
  case LedConfigSection::Status::Read:
    config = read;
    return ReadResult::Read;
  case LedConfigSection::Status::NameRepeated:
    return ReadResult::Repeated;
  default:
    return ReadResult::Invalid;
  }
}

bool LedConfigFile::write(const std::wstring& path, const LedConfig& config) {
  IniHelper_Win ini;
  return ini.open(path.c_str(), true) == 0 && LedConfigSection::write(ini, LedConfigSection::ALL_KEYS, config) == 0;
}
