// The "LED" section of a controller configuration file as the LED Control page
// reads and writes it: the 20 keys "S0-A00B" ... "Disable-A00F", values
// "0x%04X", through the Windows profile functions (other sections and keys of
// the file stay as they are).
#pragma once
#include "KoraTypes.h"

#include <string>

class LedConfigFile {
public:
  enum class ReadResult {
    Read,     // the values were taken from the file
    Missing,  // no such file: nothing was taken
    Invalid,  // no "LED" section, or a value that is not a 16-bit hexadecimal number: nothing was taken
  };

  static constexpr int kValueCount = LED_GROUP_COUNT * LED_REGISTERS_PER_GROUP;

  // The key of value 5 * group + r: group prefix, hyphen, register ("S3-A00D").
  static std::wstring keyName(int valueIndex);

  // A value as the file holds it: "0x%04X".
  static std::wstring valueText(uint32_t value);

  // Reads the 20 keys; a key that is missing or empty gives 0 (a file written
  // by Fuseforge has no Disable keys). config changes only when all 20 are good.
  static ReadResult read(const std::wstring& path, LedConfig& config);

  // Creates the file when it does not exist, then writes the 20 keys in order;
  // false as soon as anything cannot be written.
  static bool write(const std::wstring& path, const LedConfig& config);

  // Text of a key: blanks, a 16-bit hexadecimal value as parseHexWord reads
  // it, blanks. Empty text is 0. False for anything else.
  static bool parseValue(const std::wstring& text, uint32_t& value);

  // Whether the file has a section of that name (names match without regard to case).
  static bool hasSection(const std::wstring& path, const std::wstring& section);
};
