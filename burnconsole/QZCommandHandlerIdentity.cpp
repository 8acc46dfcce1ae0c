// The MAC address and subsystem ID commands: each shows the value in force,
// or burns the new one and reads it back.
#include "QZCommandHandler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "BurnRefusal.h"
#include "BurnReport.h"
#include "ConsoleColors.h"
#include "HexText.h"
#include "KoraConfigFileManager.h"
#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "MacAddressFields.h"

using fuseforge::print;
using fuseforge::wprint;

namespace {

// Bytes in a MAC address: the size of every address buffer here and of the compare in
// compareMacAddress.
constexpr int MAC_LENGTH = 6;

// The separator used both to read the typed address and to print addresses: ':' unless the "-tag"
// value replaces it, so "-tag -" reads and prints 00-11-22-33-44-55.
std::wstring macSeparator(const QZCommandHandler::Parser& parser) {
  std::wstring separator = L":";
  parser.getOptionValue(L"-tag", separator);
  return separator;
}

// Reads the address the eFuse holds now; a failure prints its status and passes it back unchanged.
int readMacAddressOf(KoraEFuseManager& efuse, uint8_t mac[6]) {
  const int status = efuse.readMacAddress(mac);
  if (status != RESULT_OK) {
    print("Error, read MAC address failed=%d\n", status);
  }
  return status;
}

// The subsystem ID comes back in two halves: `device` is compared with the high 16 bits and
// `vendor` with the low 16 bits of the 32-bit ID.
int readSubsystemOf(KoraEFuseManager& efuse, uint32_t* device, uint32_t* vendor) {
  const int status = efuse.readPciInfo(device, vendor);
  if (status != RESULT_OK) {
    print("Error, read subsystem information failed=%d\n", status);
  }
  return status;
}

// Burns the subsystem ID and reads it back: 0 only when the eFuse holds it.
int burnSubsystemIdValue(KoraEFuseManager& efuse, uint32_t id) {
  // Splits the ID into halves: 0x12345678 gives high 0x1234, written as the device value, and low
  // 0x5678, written as the vendor value.
  const uint32_t high = id >> 16;
  const uint32_t low = id & 0xFFFF;
  BurnRefusal why;
  int status = efuse.writePciInfo(&high, &low, &why);
  if (status != RESULT_OK) {
    BurnReport::printRefusal(why);
    wprint(L"Error, Burn subsystem ID 0x%08X failed=%d!\n", id, status);
    return status;
  }
  wprint(L"Success, Burn subsystem ID 0x%08X!\n", id);
  // The read-back follows a refresh, so the comparison below is made against what the eFuse
  // reports after the burn.
  status = efuse.refreshEFuse();
  if (status != RESULT_OK) {
    print("Error, refresh eFuse failed=%d!\n", status);
    return status;
  }
  uint32_t device = 0;
  uint32_t vendor = 0;
  status = readSubsystemOf(efuse, &device, &vendor);
  if (status != RESULT_OK) {
    return status;
  }
  // If either half differs, the burn did not take as asked, and the result is RESULT_ERROR.
  if (device != high || vendor != low) {
    print("Error, verify subsystem information failed!\n");
    return RESULT_ERROR;
  }
  print("Verify subsystem information succeeded!\n");
  return RESULT_OK;
}

} // namespace

int QZCommandHandler::refuseSubsystemText(const std::wstring& text) {
  // No number can be shown for a text that is none; show it as it was typed.
  wprint(L"Error, Sybsystem ID %ls is not available.\n", text.c_str());
  return RESULT_ERROR;
}

// Reads the address in force before anything else, so a device that cannot be read is never
// burned. Then, in order: no "-mac" value shows the current address; an unreadable or refused one
// stops; the same address succeeds without a burn; otherwise the burn and its read-back run.
int QZCommandHandler::burnMacAddress(KoraDeviceInterface* device, const Parser& parser) {
  KoraEFuseManager* efuse = device->getEFuseManager();
  uint8_t current[MAC_LENGTH] = {};
  int status = readMacAddressOf(*efuse, current);
  if (status != RESULT_OK) {
    return status;
  }
  const std::wstring text = FuseforgeOptions::valueOf(parser, L"-mac");
  const std::wstring separator = macSeparator(parser);
  if (text.empty()) {
    print("Current MAC address: ");
    printMacAddress(current, separator);
    return RESULT_OK;
  }
  uint8_t wanted[MAC_LENGTH] = {};
  // A text that does not parse with the separator and a parsed address the eFuse manager refuses
  // get the same line.
  if (parseMacAddress(text, wanted, separator) != 0 || !efuse->isValidMacAddress(wanted)) {
    wprint(L"Error, MAC address %ls is not available!\n", text.c_str());
    return RESULT_ERROR;
  }
  if (compareMacAddress(current, wanted) == 0) {
    wprint(L"Warning, MAC address %ls has alreay burned, do nothing!\n", text.c_str());
    return RESULT_OK;
  }
  // The outlook is taken before the write, so the warning given after a verified burn describes
  // the state the burn started from.
  const KoraEFuseManager::ItemBurnOutlook outlook = efuse->outlookAfterItemBurn(MAC_ADDRESS_ITEM_COUNT);
  BurnRefusal why;
  status = efuse->writeMacAddress(wanted, &why);
  if (status != RESULT_OK) {
    BurnReport::printRefusal(why);
    wprint(L"Error, Burn MAC address %ls failed=%d!\n", text.c_str(), status);
    return status;
  }
  status = verifyMacAddress(*efuse, wanted, separator);
  if (status == RESULT_OK) {
    BurnReport::warnAfterItemBurn(outlook);
  }
  return status;
}

int QZCommandHandler::verifyMacAddress(KoraEFuseManager& efuse, const uint8_t wanted[6], const std::wstring& separator) {
  // A one-digit field is burned as 0 and the digit: the lines say what the eFuse now holds.
  const std::wstring burned = MacAddressFields::format(wanted, separator);
  wprint(L"Success, Burn MAC address %ls!\n", burned.c_str());
  int status = efuse.refreshEFuse();
  if (status != RESULT_OK) {
    print("Error, refresh eFuse failed!\n");
    return status;
  }
  uint8_t current[MAC_LENGTH] = {};
  status = readMacAddressOf(efuse, current);
  if (status != RESULT_OK) {
    return status;
  }
  if (compareMacAddress(current, wanted) != 0) {
    wprint(L"Error, Verify MAC address %ls failed!\n", burned.c_str());
    print("Current MAC address: ");
    printMacAddress(current, separator);
    return RESULT_NOT_APPLICABLE;
  }
  wprint(L"Verify MAC address %ls succeeded!\n", burned.c_str());
  return RESULT_OK;
}

// With neither "-file" nor a "-ssid" value, shows the ID in force as its two halves, device first:
// halves 0x1234 and 0x5678 print 0x12345678.
int QZCommandHandler::burnSubsystemId(KoraDeviceInterface* device, const Parser& parser) {
  KoraEFuseManager* efuse = device->getEFuseManager();
  uint32_t currentDevice = 0;
  uint32_t currentVendor = 0;
  int status = readSubsystemOf(*efuse, &currentDevice, &currentVendor);
  if (status != RESULT_OK) {
    return status;
  }
  if (!parser.hasOption(L"-file") && FuseforgeOptions::valueOf(parser, L"-ssid").empty()) {
    print("Current subsystem ID=0x%04X%04X\n", currentDevice, currentVendor);
    return RESULT_OK;
  }
  uint32_t id = 0;
  status = readSubsystemIdToBurn(parser, &id);
  if (status != RESULT_OK) {
    return status;
  }
  const uint32_t high = id >> 16;
  const uint32_t low = id & 0xFFFF;
  // An ID with a zero half is refused before any burn: 0x00005678 and 0x12340000 both fail.
  if (high == 0 || low == 0) {
    wprint(L"Error, Sybsystem ID 0x%08X is not available.\n", id);
    return RESULT_ERROR;
  }
  // Equal halves mean the ID is already in force, so this is success without spending a burn.
  if (high == currentDevice && low == currentVendor) {
    wprint(L"Subsystem ID 0x%08X has alreay burned, do nothing!\n", id);
    return RESULT_OK;
  }
  const KoraEFuseManager::ItemBurnOutlook outlook = efuse->outlookAfterItemBurn(SUBSYSTEM_ID_ITEM_COUNT);
  status = burnSubsystemIdValue(*efuse, id);
  if (status == RESULT_OK) {
    BurnReport::warnAfterItemBurn(outlook);
  }
  return status;
}

// Without "-file" the "-ssid" text is read as hexadecimal up to 0xFFFFFFFF; a text that is not one
// is printed as typed.
int QZCommandHandler::readSubsystemIdToBurn(const Parser& parser, uint32_t* id) {
  if (!parser.hasOption(L"-file")) {
    const std::wstring text = FuseforgeOptions::valueOf(parser, L"-ssid");
    return parseHexText(text, 0xFFFFFFFFu, id) ? RESULT_OK : refuseSubsystemText(text);
  }
  // The value of "-ssid" is not used: the file's is burned.
  int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  std::wstring text;
  status = readSubsystemIdFile(id, text);
  // A key given twice and a value that is not a usable number get their own lines; any other
  // failure prints its status here.
  if (status == CONFIG_NAME_REPEATED) {
    return refuseRepeatedName();
  }
  if (status == CONFIG_VALUE_INVALID) {
    return refuseSubsystemText(text);
  }
  if (status != RESULT_OK) {
    print("Error, read subsystem ID from config file failed=%d\n", status);
  }
  return status;
}

// Returns 1, not -1, on failure, unlike parseMacAddressAuto.
int QZCommandHandler::parseMacAddress(const std::wstring& text, uint8_t mac[6], const std::wstring& separator) {
  return MacAddressFields::read(text, separator, mac) ? 0 : 1;
}

// Picks the separator from the length alone: 17 characters try ':' then '-', 12 try none, and
// `separator` gets ':', '-' or 0. Blanks around the text change its length, so " 001122334455"
// gives -1.
int QZCommandHandler::parseMacAddressAuto(const std::wstring& text, uint8_t mac[6], char* separator) {
  if (text.size() == 17) {
    for (const char candidate : {':', '-'}) {
      if (MacAddressFields::read(text, std::wstring(1, static_cast<wchar_t>(candidate)), mac)) {
        *separator = candidate;
        return 0;
      }
    }
  } else if (text.size() == 12 && MacAddressFields::read(text, std::wstring(), mac)) {
    *separator = 0;
    return 0;
  }
  return -1;
}

// Tests equality only, not order: 0 for the same six bytes, 1 for any difference.
int QZCommandHandler::compareMacAddress(const uint8_t first[6], const uint8_t second[6]) {
  return std::memcmp(first, second, MAC_LENGTH) == 0 ? 0 : 1;
}

void QZCommandHandler::printMacAddress(const uint8_t mac[6], const std::wstring& separator) {
  wprint(L"%ls\n", MacAddressFields::format(mac, separator).c_str());
}

void QZCommandHandler::printMacAddressChar(const uint8_t mac[6], char separator) {
  // Written as it is, byte for byte: the separator may be any character, NUL included.
  const std::string text = MacAddressFields::format(mac, std::string_view(&separator, 1)) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
}
