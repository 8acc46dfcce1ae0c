#include "QZCommandHandler.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <optional>
#include <vector>

#include "BurnCommandLine.h"
#include "ConsoleColors.h"
#include "HexText.h"
#include "KoraBurnScope.h"
#include "KoraConfigFileManager.h"
#include "KoraDeviceInterface.h"
#include "KoraDeviceManager_Win.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "KoraUtility.h"
#include "LedSimulationFile.h"
#include "MacAddressText.h"
#include "PciLocation.h"
#include "ValueText.h"
#include "qz/win32.h"

using fuseforge::print;
using fuseforge::wprint;

// The console texts are exact, their misspellings included ("alreay",
// "Sybsystem", "confg"): scripts that drive the program match on them.

namespace {

constexpr uint32_t DEVICE_INDEX_LIMIT = 0xFF;
constexpr int MAC_LENGTH = 6;

// The device commands, in the order in which the first present one is chosen.
enum class DeviceCommand { None, Mac, Ssid, LedApply, LedExport, LedSimulate, EFuseDump };

DeviceCommand firstDeviceCommand(const QZCommandHandler::Parser& parser) {
  static const struct {
    const wchar_t* option;
    DeviceCommand command;
  } order[] = {
      {L"-mac", DeviceCommand::Mac},           {L"-ssid", DeviceCommand::Ssid},
      {L"-ledapp", DeviceCommand::LedApply},   {L"-ledexp", DeviceCommand::LedExport},
      {L"-ledsim", DeviceCommand::LedSimulate}, {L"-efuse", DeviceCommand::EFuseDump},
  };
  for (const auto& entry : order) {
    if (parser.hasOption(entry.option)) {
      return entry.command;
    }
  }
  return DeviceCommand::None;
}

std::wstring optionValue(const QZCommandHandler::Parser& parser, const wchar_t* name) {
  std::wstring value;
  parser.getOptionValue(name, value);
  return value;
}

// The burning commands' names as a list for a line: "-a and -b", "-a, -b and -c".
std::wstring joinedNames(const std::vector<std::wstring>& names) {
  std::wstring joined;
  for (size_t i = 0; i < names.size(); ++i) {
    joined += (i == 0 ? L"" : i + 1 == names.size() ? L" and " : L", ") + names[i];
  }
  return joined;
}

// A burning line with an argument Fuseforge does not know, a repeated option,
// an empty value, more than one burn or another command beside the burn: its
// error line and -1; 0 when the line may run. One run burns one thing, so that a failure never leaves the user
// guessing which of two burns took effect.
int refuseUnclearBurnLine(const QZCommandHandler::Parser& parser) {
  const std::vector<std::wstring> burns = BurnCommandLine::burningCommands(parser);
  if (burns.empty()) {
    return RESULT_OK;
  }
  if (const std::optional<BurnCommandLine::Finding> finding = BurnCommandLine::firstFault(parser)) {
    if (finding->fault == BurnCommandLine::Fault::Repeated) {
      wprint(L"Error, parameter %ls is given twice with different values!\n", finding->argument.c_str());
    } else {
      wprint(L"Error, parameter %ls is not available!\n", finding->argument.c_str());
    }
    return RESULT_ERROR;
  }
  if (const std::optional<std::wstring> option = BurnCommandLine::emptyBurnValue(parser)) {
    wprint(L"Error, parameter %ls has an empty value!\n", option->c_str());
    return RESULT_ERROR;
  }
  if (burns.size() > 1) {
    wprint(L"Error, parameters %ls cannot be burned in one run!\n", joinedNames(burns).c_str());
    return RESULT_ERROR;
  }
  // Another command would run in the burn's place, or after it with the
  // run's status: either way the user would not be told what became of the burn.
  if (const std::vector<std::wstring> others = BurnCommandLine::otherCommands(parser); !others.empty()) {
    wprint(L"Error, parameter %ls cannot be burned with %ls in one run!\n", burns.front().c_str(),
           joinedNames(others).c_str());
    return RESULT_ERROR;
  }
  return RESULT_OK;
}

// The system's text for an error code, without its line end; the code itself
// when the system has none.
std::wstring systemErrorText(DWORD code) {
  LPWSTR text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring said = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) {
    LocalFree(text);
  }
  while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) {
    said.pop_back();
  }
  return said.empty() ? L"System error " + std::to_wstring(code) + L"." : said;
}

// 0 when the burn lock is held; otherwise its error line and -1. A lock that
// cannot be made says which and why: nothing else would tell the user what to mend.
int refuseUnlockedBurn(const KoraBurnLock& lock, const std::wstring& name, uint32_t index) {
  if (lock.status() == RESULT_BURN_BUSY) {
    print("Error, another program is burning device(index=%u), try again later!\n", static_cast<unsigned>(index));
  } else if (lock.status() != RESULT_OK) {
    wprint(L"Error, lock device(index=%u) for burning failed! %ls: %ls\n", static_cast<unsigned>(index), name.c_str(),
           systemErrorText(lock.systemError()).c_str());
  }
  return lock.status() == RESULT_OK ? RESULT_OK : RESULT_ERROR;
}

// Why the eFuse refused a burn, before the burn's own failure line.
void printRefusal(const BurnRefusal& why) {
  if (why) {
    wprint(L"Error, %ls!\n", why.text().c_str());
  }
}

// The burn's table, read once the lock was held, could not be read.
int refuseUnreadBurn(const KoraBurnScope& burnScope) {
  printRefusal(burnScope.refusal());
  return burnScope.status();
}

// After a burn, when the patch items run out: the next MAC address needs
// two, the next subsystem ID one.
void warnFewFreeItems(uint8_t left) {
  if (left >= MAC_ADDRESS_ITEM_COUNT) {
    return;
  }
  if (left == 0) {
    print("Warning, no free patch item is left in the eFuse: no further MAC address or subsystem ID can be "
          "burned!\n");
  } else {
    print("Warning, only 1 free patch item is left in the eFuse: a further subsystem ID can be burned, a MAC "
          "address cannot!\n");
  }
}

// After a MAC address or subsystem ID burn, from what the table held when the
// burn began: the free items left, and the burn that put the first patch item
// into the LED area (items 24..38 while the LED mode is not custom). From then
// on the LED mode can never become custom, which no line would tell until an
// LED burn is refused; a read after the burn may fail, the outlook cannot.
void warnAfterItemBurn(const KoraEFuseManager::ItemBurnOutlook& outlook) {
  if (!outlook.known) {
    print("Warning, the LED area of the eFuse could not be checked: if it now holds patch items, no LED "
          "configuration can be burned on this controller any more!\n");
    return;
  }
  warnFewFreeItems(outlook.freeAfter);
  if (outlook.takesLedArea) {
    print("Warning, the LED area of the eFuse now holds patch items: no LED configuration can be burned on this "
          "controller any more!\n");
  }
}

// A burn that set LED mode 31 where no block was and then failed on the block:
// the block in force is still none, and the next LED burn goes to the same place.
void printModeWithoutBlock(int status) {
  print("Error, LED mode 31 was burned but the LED configuration was not (failed=%d), run the same command again "
        "to complete it!\n",
        status);
}

// The address as burned: two upper-case digits a field, joined by the separator in use.
std::wstring macAddressText(const uint8_t mac[6], const std::wstring& separator) {
  std::wstring text;
  for (int i = 0; i < MAC_LENGTH; ++i) {
    wchar_t field[3];
    std::swprintf(field, 3, L"%02X", static_cast<unsigned>(mac[i]));
    text += (i == 0 ? L"" : separator) + field;
  }
  return text;
}

// A block that was burned but could not be read back must not be burned
// again blindly: the next burn may be the last one.
void printNotReadBack(int status) {
  print("Error, the LED configuration was burned but could not be read back (failed=%d), check it with -ledexp "
        "before burning again!\n",
        status);
}

std::wstring macSeparator(const QZCommandHandler::Parser& parser) {
  std::wstring separator = L":";
  parser.getOptionValue(L"-tag", separator);
  return separator;
}

} // namespace

int QZCommandHandler::initialize(KoraDeviceManager_Win* deviceManager) {
  release();
  if (deviceManager == nullptr) {
    return RESULT_ERROR;
  }
  m_pDeviceManager = deviceManager;
  return RESULT_OK;
}

int QZCommandHandler::release() {
  if (m_pConfigFileManager != nullptr) {
    m_pConfigFileManager->close();
    delete m_pConfigFileManager;
    m_pConfigFileManager = nullptr;
  }
  m_pDeviceManager = nullptr;
  return RESULT_OK;
}

int QZCommandHandler::execute(const Parser& parser) {
  if (parser.hasOption(L"-h") || parser.hasOption(L"-?") || !parser.hasArguments()) {
    printHelp();
    return RESULT_OK;
  }
  // Before the list: a burn beside "-listdev" would be dropped unsaid.
  if (refuseUnclearBurnLine(parser) != RESULT_OK) {
    return RESULT_ERROR;
  }
  if (parser.hasOption(L"-listdev")) {
    return listDevices();
  }
  if (!hasValidCommand(parser)) {
    print("Error, Please enter the correct parameters, refer to the following instructions:\n");
    printHelp();
    return RESULT_OK;
  }
  uint32_t index = 0;
  std::wstring indexText;
  if (parser.getOptionValue(L"-index", indexText) == 0 && !fuseforge::parseIndexText(indexText, &index)) {
    return refuseIndexText(indexText, parser);
  }
  int status = RESULT_OK;
  if (hasDeviceCommand(parser)) {
    status = runDeviceCommand(index, parser);
    if (status != RESULT_OK) {
      return status;
    }
  }
  if (needsRestart(parser)) {
    status = restartDevice(index);
  }
  return status;
}

void QZCommandHandler::printHelp() {
  static const struct {
    const wchar_t* option;
    const wchar_t* description;
  } plain[] = {
      {L"-h", L"Show help message"},
      {L"-?", L"Show help message"},
      {L"-listdev", L"List all QZ6295/QZ6295S devices on your machine."},
  };
  wprint(L"\n[Command Option] (Case insensitive)\n");
  for (const auto& line : plain) {
    wprint(L"%-20ls : %ls\n", line.option, line.description);
  }
  wprint(L"%ls %-13ls : %ls\n", L"-index", L"[value]",
         L"Specify the network card index(decimal from 0) to operate. eg: -index 0");
  wprint(L"%-20ls : %ls\n", L"-restart", L"Restart specific device. eg: -index 0 -restart");
  wprint(L"%ls %-15ls : %ls\n", L"-mac", L"[value]", L"Burn MAC address. eg: -index 0 -mac 0A:3E:51:7C:D2:94");
  wprint(L"%ls %-14ls : %ls\n", L"-ssid", L"[value]",
         L"Burn subsystem ID (hexadecimal, high 2 bytes is subdevice ID). eg: -index 0 -ssid 0x98062066.");
  static const struct {
    const wchar_t* option;
    const wchar_t* description;
  } rest[] = {
      {L"-ledapp", L"Apply LED configuration from confg file(default use qz6295.cfg) to eFuse."},
      {L"-ledexp", L"Export LED configuration to confg file(default use qz6295.cfg) from eFuse."},
      {L"-ledsim", L"Simulate LED configuration from config file(default use qz6295.cfg)."},
      {L"-efuse", L"Dump all eFuse registers."},
      {L"-tag", L"Combine with -mac command, specify MAC address separator."},
      {L"-confirm", L"Combine with -ledapp command, skip confirmation prompt steps."},
      {L"-file", L"Combine with other command, specific config file(absolute path) to operate."},
  };
  for (const auto& line : rest) {
    wprint(L"%-20ls : %ls\n", line.option, line.description);
  }
}

int QZCommandHandler::listDevices() {
  print("Device list:\n");
  // Counts are taken as 8 bits, like every device index.
  for (uint8_t i = 0; m_pDeviceManager != nullptr && i < static_cast<uint8_t>(m_pDeviceManager->getDeviceCount());
       ++i) {
    std::wstring name;
    if (m_pDeviceManager->getFriendlyName(i, name) != RESULT_OK) {
      name.clear();
    }
    uint16_t busDevFn = 0;
    if (m_pDeviceManager->getBusDevFn(i, &busDevFn) != RESULT_OK) {
      busDevFn = 0;
    }
    const PciLocation location = PciLocation::fromBusDevFn(busDevFn);
    const unsigned bus = location.bus;
    const unsigned device = location.device;
    const unsigned function = location.function;
    if (m_pDeviceManager->getDeviceInterface(i) != nullptr) {
      wprint(L"[Index:%u] %ls (Bus %u, device %u, function %u)\n", static_cast<unsigned>(i), name.c_str(), bus,
             device, function);
    } else {
      fuseforge::wprintYellow(L"[Index:%u] %ls (Bus %u, device %u, function %u) -Not Available\n",
                              static_cast<unsigned>(i), name.c_str(), bus, device, function);
    }
  }
  return RESULT_OK;
}

bool QZCommandHandler::hasValidCommand(const Parser& parser) {
  return parser.hasOption(L"-restart") || hasDeviceCommand(parser);
}

bool QZCommandHandler::hasDeviceCommand(const Parser& parser) { return firstDeviceCommand(parser) != DeviceCommand::None; }

bool QZCommandHandler::needsRestart(const Parser& parser) {
  return parser.hasOption(L"-restart") || parser.hasOption(L"-ledsim");
}

int QZCommandHandler::runDeviceCommand(uint32_t index, const Parser& parser) {
  KoraDeviceInterface* device = nullptr;
  if (m_pDeviceManager != nullptr && index <= DEVICE_INDEX_LIMIT) {
    device = m_pDeviceManager->getDeviceInterface(static_cast<uint8_t>(index));
  }
  if (device == nullptr) {
    print("Error, device(index=%u) is not available!\n", static_cast<unsigned>(index));
    return RESULT_ERROR;
  }
  // A burn's checks, its question and its read-back are one step against
  // every other burner of this controller: none of them may go stale.
  // What the burn takes from a file is read before the lock: a file that
  // keeps its reader waiting must not keep every other burner out meanwhile.
  // The scope reads the patch table again once it holds the lock (it was
  // read when the device was opened, and another burner may have burned since).
  int status = BurnCommandLine::namesABurn(parser) ? readBurnFile(parser) : RESULT_OK;
  std::optional<KoraBurnScope> burnScope;
  if (status == RESULT_OK && BurnCommandLine::namesABurn(parser)) {
    burnScope.emplace(*device->getEFuseManager());
    status = refuseUnlockedBurn(burnScope->lock(), device->getEFuseManager()->burnLockName(), index);
  }
  if (burnScope && status == RESULT_OK) {
    status = refuseUnreadBurn(*burnScope);
  }
  switch (status == RESULT_OK ? firstDeviceCommand(parser) : DeviceCommand::None) {
  case DeviceCommand::Mac: status = burnMacAddress(device, parser); break;
  case DeviceCommand::Ssid: status = burnSubsystemId(device, parser); break;
  case DeviceCommand::LedApply: status = applyLedConfig(device, parser); break;
  case DeviceCommand::LedExport: status = exportLedConfig(device, parser); break;
  case DeviceCommand::LedSimulate: status = simulateLedConfig(device, parser); break;
  case DeviceCommand::EFuseDump: status = dumpEFuse(device, parser); break;
  case DeviceCommand::None: break;
  }
  if (status != RESULT_OK) {
    fuseforge::printRed("Operation failed=%d!\n", status);
    return status;
  }
  fuseforge::printGreen("Operation succeeded!\n");
  return RESULT_OK;
}

int QZCommandHandler::refuseIndexText(const std::wstring& text, const Parser& parser) {
  // No number can be shown for a text that is none; show it as it was typed.
  if (hasDeviceCommand(parser)) {
    wprint(L"Error, device(index=%ls) is not available!\n", text.c_str());
  } else {
    wprint(L"Error, restart device(index=%ls) failed=%d!\n", text.c_str(), RESULT_ERROR);
  }
  return RESULT_ERROR;
}

int QZCommandHandler::restartDevice(uint32_t index) {
  int status = RESULT_ERROR;
  if (m_pDeviceManager != nullptr && index <= DEVICE_INDEX_LIMIT) {
    status = m_pDeviceManager->restartDevice(static_cast<uint8_t>(index));
  }
  if (status != RESULT_OK) {
    print("Error, restart device(index=%u) failed=%d!\n", static_cast<unsigned>(index), status);
  } else {
    print("Success, restart device(index=%u).\n", static_cast<unsigned>(index));
  }
  return status;
}

int QZCommandHandler::openConfigFile(const Parser& parser, bool create) {
  if (m_pConfigFileManager != nullptr && m_pConfigFileManager->isOpen()) {
    return RESULT_OK;
  }
  if (m_pConfigFileManager == nullptr) {
    m_pConfigFileManager = new KoraConfigFileManager();
  }
  const std::wstring path = optionValue(parser, L"-file");
  const int status = m_pConfigFileManager->open(path, create);
  if (status == CONFIG_NOT_A_FILE) {
    wprint(L"Error, config file %ls is not a regular file!\n",
           (path.empty() ? KoraConfigFileManager::defaultFilePath() : path).c_str());
  }
  if (status != RESULT_OK) {
    print("Error, initialize config file failed=%d\n", status);
    return RESULT_ERROR;
  }
  return RESULT_OK;
}

int QZCommandHandler::readBurnFile(const Parser& parser) {
  m_burnFile.reset();
  const DeviceCommand command = firstDeviceCommand(parser);
  const bool led = command == DeviceCommand::LedApply;
  if (!led && !(command == DeviceCommand::Ssid && parser.hasOption(L"-file"))) {
    return RESULT_OK;
  }
  const int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  BurnFileReading reading;
  if (led) {
    reading.status = m_pConfigFileManager->readLedConfig(&reading.led);
  } else {
    reading.status = m_pConfigFileManager->readSubsystemId(&reading.subsystemId);
    if (reading.status == CONFIG_VALUE_INVALID) {
      m_pConfigFileManager->readSubsystemIdText(reading.subsystemText);
    }
  }
  m_burnFile = reading;
  return RESULT_OK;
}

int QZCommandHandler::readLedConfigFile(LedConfig* config) {
  if (!m_burnFile) {
    return m_pConfigFileManager->readLedConfig(config);
  }
  *config = m_burnFile->led;
  return m_burnFile->status;
}

int QZCommandHandler::readSubsystemIdFile(uint32_t* id, std::wstring& text) {
  if (!m_burnFile) {
    const int status = m_pConfigFileManager->readSubsystemId(id);
    if (status == CONFIG_VALUE_INVALID) {
      m_pConfigFileManager->readSubsystemIdText(text);
    }
    return status;
  }
  *id = m_burnFile->subsystemId;
  text = m_burnFile->subsystemText;
  return m_burnFile->status;
}

void QZCommandHandler::printLedFileProblem() {
  const LedConfigSection::Outcome& problem = m_pConfigFileManager->ledReading();
  const wchar_t* key = problem.name.c_str();
  switch (problem.status) {
  case LedConfigSection::Status::NoSection:
    print("Error, the config file has no [LED] section!\n");
    break;
  case LedConfigSection::Status::HoldsNul:
    print("Error, the config file holds a NUL character!\n");
    break;
  case LedConfigSection::Status::Utf16NoMark:
    print("Error, the config file is UTF-16 without a byte-order mark!\n");
    break;
  case LedConfigSection::Status::KeyEmpty:
    wprint(L"Error, %ls is missing or empty in the config file!\n", key);
    break;
  case LedConfigSection::Status::ValueInvalid:
    wprint(L"Error, %ls in the config file is not a hexadecimal number!\n", key);
    break;
  case LedConfigSection::Status::ValueTooWide:
    wprint(L"Error, %ls in the config file is wider than 16 bits!\n", key);
    break;
  default:
    break;
  }
}

int QZCommandHandler::readAnswer() { return std::getchar(); }

// ---- MAC address and subsystem ID ----

int QZCommandHandler::burnMacAddress(KoraDeviceInterface* device, const Parser& parser) {
  KoraEFuseManager* efuse = device->getEFuseManager();
  uint8_t current[MAC_LENGTH] = {};
  int status = efuse->readMacAddress(current);
  if (status != RESULT_OK) {
    print("Error, read MAC address failed=%d\n", status);
    return status;
  }
  const std::wstring text = optionValue(parser, L"-mac");
  const std::wstring separator = macSeparator(parser);
  if (text.empty()) {
    print("Current MAC address: ");
    printMacAddress(current, separator);
    return RESULT_OK;
  }
  uint8_t wanted[MAC_LENGTH] = {};
  if (parseMacAddress(text, wanted, separator) != 0 || !efuse->isValidMacAddress(wanted)) {
    wprint(L"Error, MAC address %ls is not available!\n", text.c_str());
    return RESULT_ERROR;
  }
  if (compareMacAddress(current, wanted) == 0) {
    wprint(L"Warning, MAC address %ls has alreay burned, do nothing!\n", text.c_str());
    return RESULT_OK;
  }
  const KoraEFuseManager::ItemBurnOutlook outlook = efuse->outlookAfterItemBurn(MAC_ADDRESS_ITEM_COUNT);
  BurnRefusal why;
  status = efuse->writeMacAddress(wanted, &why);
  if (status != RESULT_OK) {
    printRefusal(why);
    wprint(L"Error, Burn MAC address %ls failed=%d!\n", text.c_str(), status);
    return status;
  }
  // A one-digit field is burned as 0 and the digit: the lines say what the eFuse now holds.
  const std::wstring burned = macAddressText(wanted, separator);
  wprint(L"Success, Burn MAC address %ls!\n", burned.c_str());
  status = efuse->refreshEFuse();
  if (status != RESULT_OK) {
    print("Error, refresh eFuse failed!\n");
    return status;
  }
  status = efuse->readMacAddress(current);
  if (status != RESULT_OK) {
    print("Error, read MAC address failed=%d\n", status);
    return status;
  }
  if (compareMacAddress(current, wanted) != 0) {
    wprint(L"Error, Verify MAC address %ls failed!\n", burned.c_str());
    print("Current MAC address: ");
    printMacAddress(current, separator);
    return RESULT_NOT_APPLICABLE;
  }
  wprint(L"Verify MAC address %ls succeeded!\n", burned.c_str());
  warnAfterItemBurn(outlook);
  return RESULT_OK;
}

int QZCommandHandler::refuseSubsystemText(const std::wstring& text) {
  // No number can be shown for a text that is none; show it as it was typed.
  wprint(L"Error, Sybsystem ID %ls is not available.\n", text.c_str());
  return RESULT_ERROR;
}

int QZCommandHandler::refuseRepeatedName() {
  wprint(L"Error, %ls is given more than once in the config file!\n", m_pConfigFileManager->repeatedName().c_str());
  return RESULT_ERROR;
}

int QZCommandHandler::burnSubsystemId(KoraDeviceInterface* device, const Parser& parser) {
  KoraEFuseManager* efuse = device->getEFuseManager();
  uint32_t currentDevice = 0;
  uint32_t currentVendor = 0;
  int status = efuse->readPciInfo(&currentDevice, &currentVendor);
  if (status != RESULT_OK) {
    print("Error, read subsystem information failed=%d\n", status);
    return status;
  }
  uint32_t id = 0;
  if (parser.hasOption(L"-file")) {
    status = openConfigFile(parser, false);
    if (status != RESULT_OK) {
      return status;
    }
    std::wstring text;
    status = readSubsystemIdFile(&id, text);
    if (status == CONFIG_NAME_REPEATED) {
      return refuseRepeatedName();
    }
    if (status == CONFIG_VALUE_INVALID) {
      return refuseSubsystemText(text);
    }
    if (status != RESULT_OK) {
      print("Error, read subsystem ID from config file failed=%d\n", status);
      return status;
    }
  } else {
    const std::wstring text = optionValue(parser, L"-ssid");
    if (text.empty()) {
      print("Current subsystem ID=0x%04X%04X\n", currentDevice, currentVendor);
      return RESULT_OK;
    }
    if (!parseHexText(text, 0xFFFFFFFFu, &id)) {
      return refuseSubsystemText(text);
    }
  }
  const uint32_t high = id >> 16;
  const uint32_t low = id & 0xFFFF;
  if (high == 0 || low == 0) {
    wprint(L"Error, Sybsystem ID 0x%08X is not available.\n", id);
    return RESULT_ERROR;
  }
  if (high == currentDevice && low == currentVendor) {
    wprint(L"Subsystem ID 0x%08X has alreay burned, do nothing!\n", id);
    return RESULT_OK;
  }
  const KoraEFuseManager::ItemBurnOutlook outlook = efuse->outlookAfterItemBurn(SUBSYSTEM_ID_ITEM_COUNT);
  BurnRefusal why;
  status = efuse->writePciInfo(&high, &low, &why);
  if (status != RESULT_OK) {
    printRefusal(why);
    wprint(L"Error, Burn subsystem ID 0x%08X failed=%d!\n", id, status);
    return status;
  }
  wprint(L"Success, Burn subsystem ID 0x%08X!\n", id);
  status = efuse->refreshEFuse();
  if (status != RESULT_OK) {
    print("Error, refresh eFuse failed=%d!\n", status);
    return status;
  }
  status = efuse->readPciInfo(&currentDevice, &currentVendor);
  if (status != RESULT_OK) {
    print("Error, read subsystem information failed=%d\n", status);
    return status;
  }
  if (currentDevice == high && currentVendor == low) {
    print("Verify subsystem information succeeded!\n");
    warnAfterItemBurn(outlook);
    return RESULT_OK;
  }
  print("Error, verify subsystem information failed!\n");
  return RESULT_ERROR;
}

namespace {

// `mac` is written only when the text reads.
bool readMacText(const std::wstring& text, const std::wstring& separator, uint8_t mac[6]) {
  const std::optional<MacAddressText::Bytes> bytes = MacAddressText::parse(text, separator);
  if (bytes) {
    std::copy(bytes->begin(), bytes->end(), mac);
  }
  return bytes.has_value();
}

} // namespace

int QZCommandHandler::parseMacAddress(const std::wstring& text, uint8_t mac[6], const std::wstring& separator) {
  return readMacText(text, separator, mac) ? 0 : 1;
}

int QZCommandHandler::parseMacAddressAuto(const std::wstring& text, uint8_t mac[6], char* separator) {
  if (text.size() == 17) {
    for (const char candidate : {':', '-'}) {
      if (readMacText(text, std::wstring(1, static_cast<wchar_t>(candidate)), mac)) {
        *separator = candidate;
        return 0;
      }
    }
  } else if (text.size() == 12 && readMacText(text, std::wstring(), mac)) {
    *separator = 0;
    return 0;
  }
  return -1;
}

int QZCommandHandler::compareMacAddress(const uint8_t first[6], const uint8_t second[6]) {
  return std::memcmp(first, second, MAC_LENGTH) == 0 ? 0 : 1;
}

void QZCommandHandler::printMacAddress(const uint8_t mac[6], const std::wstring& separator) {
  for (int i = 0; i < MAC_LENGTH; ++i) {
    print("%02hhX", mac[i]);
    if (i + 1 < MAC_LENGTH) {
      wprint(L"%ls", separator.c_str());
    }
  }
  print("\n");
}

void QZCommandHandler::printMacAddressChar(const uint8_t mac[6], char separator) {
  for (int i = 0; i < MAC_LENGTH; ++i) {
    print("%02X", static_cast<unsigned>(mac[i]));
    if (i + 1 < MAC_LENGTH) {
      print("%c", separator);
    }
  }
  print("\n");
}

// ---- LED configuration and eFuse dump ----

int QZCommandHandler::applyLedConfig(KoraDeviceInterface* device, const Parser& parser) {
  int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  KoraLEDManager* led = device->getLEDManager();
  uint8_t count = 0;
  status = led->getLedConfigWriteCount(&count);
  if (status != RESULT_OK) {
    print("Error, get LED written count failed=%d!\n", status);
    return status;
  }
  const uint8_t maximum = led->getMaxLedConfigWrites();
  if (count >= maximum) {
    print("Error, The maximum number(%u) of write LED configurations has been exceeded!\n",
          static_cast<unsigned>(maximum));
    return RESULT_ERROR;
  }
  LedConfig config{};
  status = readLedConfigFile(&config);
  if (status == CONFIG_NAME_REPEATED) {
    return refuseRepeatedName();
  }
  if (status != RESULT_OK) {
    printLedFileProblem();
    print("Error, get LED configuration from file failed=%d!\n", status);
    return status;
  }
  if (maximum - count == 1 && !parser.hasOption(L"-confirm")) {
    status = confirmLastLedWrite(*led, config);
    if (status != RESULT_OK) {
      return status;
    }
  }
  // A block that could not be read is neither the same nor different: a
  // transient read failure must not spend a write.
  bool same = false;
  if (count != 0) {
    status = led->compareLedConfig(&config, &same);
    if (status != RESULT_OK) {
      print("Error, load LED setting from eFuse failed=%d!\n", status);
      return status;
    }
    if (same) {
      print("Warning, The LED setting in your qz6295.cfg file has already been applied, do nothing!\n");
      return RESULT_NOT_APPLICABLE;
    }
  }
  LedBurnStep failedStep = LedBurnStep::None;
  BurnRefusal why;
  status = led->writeLedConfig(&config, count, &failedStep, &why);
  if (status != RESULT_OK) {
    if (failedStep == LedBurnStep::ReadBack) {
      printNotReadBack(status);
      return status;
    }
    if (failedStep == LedBurnStep::Burn && count == 0) {
      printModeWithoutBlock(status);
    }
    printRefusal(why);
    print("Error, apply LED configuration failed=%d!\n", status);
    return status;
  }
  print("Success, apply LED configuration!\n");
  status = led->compareLedConfig(&config, &same);
  if (status != RESULT_OK) {
    printNotReadBack(status);
    return status;
  }
  if (!same) {
    print("Error, verify LED setting failed!\n");
    return RESULT_ERROR;
  }
  print("Success, verify LED setting pass!\n");
  if (uint8_t left = 0; device->getEFuseManager()->countFreePatchItemsKnown(&left) == RESULT_OK) {
    warnFewFreeItems(left);
  }
  return RESULT_OK;
}

int QZCommandHandler::confirmLastLedWrite(KoraLEDManager& led, const LedConfig& config) {
  // Only a block the burn can take is asked for: a reason told after the
  // user's "y" would have asked for nothing. The burn's lock is held, so the
  // check still holds when the burn makes it again.
  BurnRefusal why;
  const int status = led.checkLedConfigBurn(&config, &why);
  if (status != RESULT_OK) {
    printRefusal(why);
    print("Error, apply LED configuration failed=%d!\n", status);
    return status;
  }
  print("Warning, There is only one opportunity left to write the LED configuration, are you sure to "
        "continue(y/n) ? \n");
  std::fflush(stdout);
  const int answer = readAnswer();
  return answer == 'y' || answer == 'Y' ? RESULT_OK : RESULT_NOT_APPLICABLE;
}

int QZCommandHandler::exportLedConfig(KoraDeviceInterface* device, const Parser& parser) {
  int status = openConfigFile(parser, true);
  if (status != RESULT_OK) {
    return status;
  }
  KoraLEDManager* led = device->getLEDManager();
  if (led == nullptr) {
    return RESULT_ERROR;
  }
  uint8_t count = 0;
  status = led->getLedConfigWriteCount(&count);
  if (status != RESULT_OK) {
    print("Error, get LED setting written count failed=%d!\n", status);
    return status;
  }
  if (count == 0) {
    print("Warning, there is no LED setting in efuse!\n");
    return RESULT_NOT_APPLICABLE;
  }
  LedConfig config{};
  status = led->readLedConfig(&config);
  if (status != RESULT_OK) {
    print("Error, load LED setting from eFuse failed=%d!\n", status);
    return status;
  }
  status = m_pConfigFileManager->writeLedConfig(&config);
  if (status != RESULT_OK) {
    print("Error, export LED setting failed=%d!\n", status);
    return status;
  }
  print("Success, export LED setting succeeded!\n");
  return RESULT_OK;
}

int QZCommandHandler::simulateLedConfig(KoraDeviceInterface*, const Parser& parser) {
  int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  const std::wstring directory = LedSimulationFile::folderText();
  // The file goes under its own name; a copy that fails leaves the file that was there.
  const LedSimulationFile simulation(getFileNameOfPath(m_pConfigFileManager->filePath()));
  status = RESULT_ERROR;
  simulation.stage([&](const std::wstring& path) {
    status = m_pConfigFileManager->copyToDirectory(path, false);
    return status == RESULT_OK;
  });
  if (status != RESULT_OK) {
    wprint(L"Error, copy config file to %ls failed=%d!\n", directory.c_str(), status);
    return status;
  }
  print("Success, driver will simulate LED configuration after restarting device!\n");
  return RESULT_OK;
}

int QZCommandHandler::dumpEFuse(KoraDeviceInterface* device, const Parser&) {
  uint8_t bytes[EFUSE_SIZE] = {};
  const int status = device->getEFuseManager()->ReadAllRegValuefromEFuse(bytes);
  if (status != RESULT_OK) {
    print("Error, Read eFuse register failed=%d!\n", status);
    return status;
  }
  print("%s\n", "eFuse Register:");
  print("\n%2s", "");
  for (unsigned column = 0; column < 16; ++column) {
    fuseforge::printYellow(" %02X", column);
  }
  for (unsigned row = 0; row < 16; ++row) {
    print("\n");
    fuseforge::printYellow("%02X", row);
    for (unsigned column = 0; column < 16; ++column) {
      print(" %02X", static_cast<unsigned>(bytes[row * 16 + column]));
    }
  }
  print("\n\n");
  return RESULT_OK;
}
