// The "LED" section of the controller configuration file, for every program
// that reads or writes it: its keys ("S0-A00B" ... "Disable-A00F"), the text
// of its values ("0x%04X") and their one reader. Fuseforge's file holds the
// S0, S3 and S5 groups, Netvise's all four; Fuseforge refuses a file without
// a key, Netvise reads it as 0.
#pragma once
#include "KoraTypes.h"

#include <string>

class IniHelper_Win;

class LedConfigSection {
public:
  static constexpr const wchar_t* NAME = L"LED";
  // The keys of the S0, S3 and S5 groups come first, then the Disable group's.
  static constexpr int POWER_STATE_KEYS = 3 * LED_REGISTERS_PER_GROUP;
  static constexpr int ALL_KEYS = LED_GROUP_COUNT * LED_REGISTERS_PER_GROUP;

  // The key of value 5 * group + r: group prefix, hyphen, register ("S3-A00D").
  static std::wstring keyName(int valueIndex);
  // A value as the file holds it: "0x%04X".
  static std::wstring valueText(uint32_t value);
  // A value's text: a hexadecimal number of at most 16 bits, as parseHexText
  // takes it (blanks around it are fine). value changes only on success.
  static bool parseValue(const std::wstring& text, uint32_t& value);

  // What a reader makes of a key that is missing or has no value.
  enum class EmptyKey { Refused, ReadsAsZero };

  enum class Status {
    Read,          // every key asked for was read
    Unreadable,    // the file holds a list too long to read whole
    HoldsNul,      // the file's text holds a NUL character: a value read may be only a part of it
    Utf16NoMark,   // the file is UTF-16 without a byte-order mark: its text reads as 8-bit text full of NULs
    NoSection,     // the file has no "LED" section
    NameRepeated,  // the section, or a key asked for, is given twice (`name`): nothing was read
    KeyEmpty,      // `name` is missing or empty, and EmptyKey::Refused
    ValueInvalid,  // `name` holds no hexadecimal number
    ValueTooWide,  // `name` holds a hexadecimal number above 0xFFFF
  };
  struct Outcome {
    Status status = Status::Read;
    std::wstring name;
  };

  // Why a value's text is no value: ValueTooWide for a hexadecimal number
  // above 0xFFFF, ValueInvalid for anything else parseValue refuses (a blank
  // text included); Read when it is a value.
  static Status valueFault(const std::wstring& text);

  // Reads the first `keys` keys into config in order, ending at the first
  // that fails (the values read before it stay). A name given twice is found
  // before any value is read: the profile functions would give the first of
  // the two, which need not be the one the user meant.
  static Outcome read(IniHelper_Win& ini, int keys, EmptyKey empty, LedConfig& config);
  // Writes the first `keys` values in order: 0, or the first failed write's status.
  static int write(IniHelper_Win& ini, int keys, const LedConfig& config);
};
