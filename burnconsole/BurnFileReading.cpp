#include "BurnFileReading.h"

#include "KoraConfigFileManager.h"

BurnFileReading BurnFileReading::ofLedConfig(KoraConfigFileManager& file) {
  BurnFileReading reading;
  reading.status = file.readLedConfig(&reading.led);
  return reading;
}

BurnFileReading BurnFileReading::ofSubsystemId(KoraConfigFileManager& file) {
  BurnFileReading reading;
  reading.status = file.readSubsystemId(&reading.subsystemId);
  // No number can be shown for a text that is none: the refusal shows the text.
  if (reading.status == CONFIG_VALUE_INVALID) {
    file.readSubsystemIdText(reading.subsystemText);
  }
  return reading;
}
