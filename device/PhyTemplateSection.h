// The "PHY Template" section of the controller configuration file, for every
// program that reads or writes it: one key per transmit-template register
// ("PHYExt%02X"), its value ("0x%04X"), the order in which the registers are
// read and the one reader of their values. The library's export writes what
// it can; the calibration dialog's export fails on a key that did not reach
// the file.
#pragma once
#include "PhyTemplate.h"

#include <string>

class PhyTemplateSection {
public:
  static constexpr const wchar_t* NAME = L"PHY Template";

  // "PHYExt%02X" of the register number ("PHYExt4A").
  static std::wstring keyName(uint32_t reg);
  // A value as the file holds it: "0x%04X".
  static std::wstring valueText(uint32_t value);
  // A value's text as the C runtime's wcstoul reads base 16 (Windows' 32-bit
  // one): blanks, a sign, "0x", digits up to the first other character; no
  // digit gives 0.
  static uint32_t parseValue(const std::wstring& text);

  // What an export makes of a key that did not reach the file.
  enum class KeyWriteFailure { Ignored, Fails };

  // Writes every entry of map in ascending register order into path (made
  // when missing; other sections and keys stay). 0; -2 when the file cannot
  // be made; -1 at the first key that was not written, when that fails.
  static int exportTo(const std::wstring& path, const PhyRegisterMap& map, KeyWriteFailure keyWriteFailure);
  // Reads the template's registers from path in phy_template::READ_ORDER, a
  // missing key as 0, so that map holds all of them. False, with map
  // untouched, when the file does not exist.
  static bool importFrom(const std::wstring& path, PhyRegisterMap& map);
};
