#include "QZCommandHandler.h"

#include <optional>
#include <string>
#include <vector>

#include "BurnCommandLine.h"
#include "BurnReport.h"
#include "ConsoleColors.h"
#include "KoraBurnScope.h"
#include "KoraConfigFileManager.h"
#include "KoraDeviceInterface.h"
#include "KoraDeviceManager_Win.h"
#include "KoraEFuseManager.h"
#include "PciLocation.h"
#include "ValueText.h"

using fuseforge::print;
using fuseforge::wprint;
using DeviceCommand = FuseforgeOptions::DeviceCommand;

namespace {

constexpr uint32_t DEVICE_INDEX_LIMIT = 0xFF;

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
  if (FuseforgeOptions::asksForHelp(parser) || !parser.hasArguments()) {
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
  wprint(L"\n[Command Option] (Case insensitive)\n");
  // The option column is 20 characters wide, a value's mark included.
  for (const FuseforgeOptions::Option& option : FuseforgeOptions::all()) {
    const std::wstring column = std::wstring(option.name) + (option.helpShowsValue ? L" [value]" : L"");
    wprint(L"%-20ls : %ls\n", column.c_str(), option.help);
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

bool QZCommandHandler::hasDeviceCommand(const Parser& parser) {
  return FuseforgeOptions::firstDeviceCommand(parser) != DeviceCommand::None;
}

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
  std::optional<KoraBurnScope> burnScope;
  int status = BurnCommandLine::namesABurn(parser) ? openBurn(*device, index, parser, burnScope) : RESULT_OK;
  if (status == RESULT_OK) {
    status = runCommand(FuseforgeOptions::firstDeviceCommand(parser), device, parser);
  }
  if (status != RESULT_OK) {
    fuseforge::printRed("Operation failed=%d!\n", status);
    return status;
  }
  fuseforge::printGreen("Operation succeeded!\n");
  return RESULT_OK;
}

int QZCommandHandler::openBurn(KoraDeviceInterface& device, uint32_t index, const Parser& parser,
                               std::optional<KoraBurnScope>& burnScope) {
  // What the burn takes from a file is read before the lock: a file that
  // keeps its reader waiting must not keep every other burner out meanwhile.
  int status = readBurnFile(parser);
  if (status != RESULT_OK) {
    return status;
  }
  // The scope reads the patch table again once it holds the lock (it was
  // read when the device was opened, and another burner may have burned since).
  KoraEFuseManager& efuse = *device.getEFuseManager();
  burnScope.emplace(efuse);
  status = BurnReport::refuseUnlocked(burnScope->lock(), efuse.burnLockName(), index);
  return status == RESULT_OK ? BurnReport::refuseUnread(*burnScope) : status;
}

int QZCommandHandler::runCommand(DeviceCommand command, KoraDeviceInterface* device, const Parser& parser) {
  switch (command) {
  case DeviceCommand::Mac: return burnMacAddress(device, parser);
  case DeviceCommand::Ssid: return burnSubsystemId(device, parser);
  case DeviceCommand::LedApply: return applyLedConfig(device, parser);
  case DeviceCommand::LedExport: return exportLedConfig(device, parser);
  case DeviceCommand::LedSimulate: return simulateLedConfig(device, parser);
  case DeviceCommand::EFuseDump: return dumpEFuse(device, parser);
  case DeviceCommand::None: break;
  }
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
  const std::wstring path = FuseforgeOptions::valueOf(parser, L"-file");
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
  const DeviceCommand command = FuseforgeOptions::firstDeviceCommand(parser);
  const bool led = command == DeviceCommand::LedApply;
  if (!led && !(command == DeviceCommand::Ssid && parser.hasOption(L"-file"))) {
    return RESULT_OK;
  }
  const int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  m_burnFile = led ? BurnFileReading::ofLedConfig(*m_pConfigFileManager)
                   : BurnFileReading::ofSubsystemId(*m_pConfigFileManager);
  return RESULT_OK;
}

int QZCommandHandler::readLedConfigFile(LedConfig* config) {
  const BurnFileReading reading = m_burnFile ? *m_burnFile : BurnFileReading::ofLedConfig(*m_pConfigFileManager);
  *config = reading.led;
  return reading.status;
}

int QZCommandHandler::readSubsystemIdFile(uint32_t* id, std::wstring& text) {
  const BurnFileReading reading = m_burnFile ? *m_burnFile : BurnFileReading::ofSubsystemId(*m_pConfigFileManager);
  *id = reading.subsystemId;
  text = reading.subsystemText;
  return reading.status;
}

int QZCommandHandler::refuseRepeatedName() {
  wprint(L"Error, %ls is given more than once in the config file!\n", m_pConfigFileManager->repeatedName().c_str());
  return RESULT_ERROR;
}
