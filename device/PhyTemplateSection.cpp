/*
 * Turns extended register numbers into key names and values into hexadecimal texts for the "PHY
 * Template" section. It copies whole register maps between that section and a PhyRegisterMap
 * through IniHelper_Win.
 */
#include "PhyTemplateSection.h"

#include "IniHelper_Win.h"
#include "qz/crtnumbers.h"

#include <cwchar>

std::wstring PhyTemplateSection::keyName(uint32_t reg) {
  wchar_t key[16] = {};
  // The number takes at least two uppercase hex digits, so register 0x4A gives "PHYExt4A".
  std::swprintf(key, 16, L"PHYExt%02X", reg);
  return key;
}

std::wstring PhyTemplateSection::valueText(uint32_t value) {
  wchar_t text[16] = {};
  // The value takes at least four hex digits, so 0x1A5 gives "0x01A5".
  std::swprintf(text, 16, L"0x%04X", value);
  return text;
}

uint32_t PhyTemplateSection::parseValue(const std::wstring& text) { return qz::crtWcstoul(text, 16); }

int PhyTemplateSection::exportTo(const std::wstring& path, const PhyRegisterMap& map,
                                 KeyWriteFailure keyWriteFailure) {
  IniHelper_Win ini;
  if (ini.open(path.c_str(), true) != 0) {
    return -2;
  }
  for (const auto& [reg, value] : map) {
    const int written = ini.writeString(NAME, keyName(reg).c_str(), valueText(value).c_str());
    // With Ignored, a key that was not written is passed over and the loop goes on, so the result
    // stays 0.
    if (written != 0 && keyWriteFailure == KeyWriteFailure::Fails) {
      return -1;
    }
  }
  return 0;
}

bool PhyTemplateSection::importFrom(const std::wstring& path, PhyRegisterMap& map) {
  IniHelper_Win ini;
  if (ini.open(path.c_str(), false) != 0) {
    return false;
  }
  // The reads go into a separate map, so map is replaced only once the file has opened. The new
  // map holds exactly the READ_ORDER registers.
  PhyRegisterMap read;
  for (const uint32_t reg : phy_template::READ_ORDER) {
    std::wstring text;
    ini.readString(NAME, keyName(reg).c_str(), text);  // a missing key (or section) is empty: 0
    read[reg] = parseValue(text);
  }
  map = std::move(read);
  return true;
}
