// What a burn takes from the controller configuration file. Fuseforge reads
// it before it takes the burn lock, so that a file that keeps its reader
// waiting keeps no other burner out meanwhile; the burn then answers from
// this reading rather than from the file.
#pragma once
#include <cstdint>
#include <string>

#include "KoraTypes.h"
#include "ResultCode.h"

class KoraConfigFileManager;

struct BurnFileReading {
  // The open file's LED configuration.
  static BurnFileReading ofLedConfig(KoraConfigFileManager& file);
  // The open file's subsystem ID, and its text when that is no number.
  static BurnFileReading ofSubsystemId(KoraConfigFileManager& file);

  // The configuration file manager's status of the reading.
  int status = RESULT_OK;
  LedConfig led{};
  uint32_t subsystemId = 0;
  std::wstring subsystemText;
};
