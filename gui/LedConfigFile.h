// The LED Control page's controller configuration file: all four groups of
// the "LED" section (LedConfigSection), a missing key read as 0, other
// sections and keys of the file left as they are.
#pragma once
#include "KoraTypes.h"
#include "LedConfigSection.h"

#include <string>

class LedConfigFile {
public:
  enum class ReadResult {
    Read,      // the values were taken from the file
    Missing,   // no such file: nothing was taken
    Invalid,   // no "LED" section, or a value that is not a 16-bit hexadecimal number: nothing was taken
    Repeated,  // the section or a key given twice (repeatedName): nothing was taken
  };

  // Reads the 20 keys; a key that is missing or empty gives 0 (a file written
  // by Fuseforge has no Disable keys). config changes only when all 20 are
  // good; why, when given, receives what made an Invalid or Repeated file so
  // (the key or section and its fault).
  static ReadResult read(const std::wstring& path, LedConfig& config, LedConfigSection::Outcome* why = nullptr);

  // Creates the file when it does not exist, then writes the 20 keys in order;
  // false as soon as anything cannot be written.
  static bool write(const std::wstring& path, const LedConfig& config);
};
