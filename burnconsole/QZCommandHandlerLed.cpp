// The LED configuration commands (burn, export, simulate) and the eFuse dump.
#include "QZCommandHandler.h"

#include <cstdio>
#include <string>

#include "BurnRefusal.h"
#include "BurnReport.h"
#include "ConsoleColors.h"
#include "KoraConfigFileManager.h"
#include "KoraDeviceInterface.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "KoraUtility.h"
#include "LedSimulationFile.h"

using fuseforge::print;
using fuseforge::wprint;

namespace {

// 0 when the LED burn may go on. A block that could not be read is neither
// the same nor different: a transient read failure must not spend a write.
int refuseLedConfigInForce(KoraLEDManager& led, const LedConfig& config, uint8_t count) {
  // No block has been burned yet, so there is none in force to match.
  if (count == 0) {
    return RESULT_OK;
  }
  bool same = false;
  const int status = led.compareLedConfig(&config, &same);
  if (status != RESULT_OK) {
    print("Error, load LED setting from eFuse failed=%d!\n", status);
    return status;
  }
  // The block in force already matches: RESULT_NOT_APPLICABLE stops applyLedConfig before the
  // burn.
  if (same) {
    print("Warning, The LED setting in your qz6295.cfg file has already been applied, do nothing!\n");
    return RESULT_NOT_APPLICABLE;
  }
  return RESULT_OK;
}

// Compares the eFuse's block with the one just burned; a failed read prints the not-read-back line
// and keeps its status.
int verifyLedConfig(KoraLEDManager& led, const LedConfig& config) {
  bool same = false;
  const int status = led.compareLedConfig(&config, &same);
  if (status != RESULT_OK) {
    BurnReport::printNotReadBack(status);
    return status;
  }
  if (!same) {
    print("Error, verify LED setting failed!\n");
    return RESULT_ERROR;
  }
  print("Success, verify LED setting pass!\n");
  return RESULT_OK;
}

// Burns the block as the count's next one and reads it back: 0 only when the
// eFuse holds it.
int burnLedConfig(KoraLEDManager& led, const LedConfig& config, uint8_t count) {
  // The failed step decides the lines: a failure at the read-back step prints only the
  // not-read-back line, without a refusal.
  LedBurnStep failedStep = LedBurnStep::None;
  BurnRefusal why;
  const int status = led.writeLedConfig(&config, count, &failedStep, &why);
  if (status == RESULT_OK) {
    print("Success, apply LED configuration!\n");
    return verifyLedConfig(led, config);
  }
  if (failedStep == LedBurnStep::ReadBack) {
    BurnReport::printNotReadBack(status);
    return status;
  }
  // When the burn step fails and no block has been burned yet, the line printModeWithoutBlock
  // gives comes before the refusal.
  if (failedStep == LedBurnStep::Burn && count == 0) {
    BurnReport::printModeWithoutBlock(status);
  }
  BurnReport::printRefusal(why);
  print("Error, apply LED configuration failed=%d!\n", status);
  return status;
}

// The write count and the LED blocks that may still be burned: 0 when one
// more may, else the line that says why not.
int countLedWrites(KoraLEDManager& led, uint8_t* count, uint8_t* left) {
  // If the maximum were 4 and the count 3, `left` would be 1 and this burn would be the last; a
  // count of 4 or more is refused.
  const int status = led.getLedConfigWriteCount(count);
  if (status != RESULT_OK) {
    print("Error, get LED written count failed=%d!\n", status);
    return status;
  }
  const uint8_t maximum = led.getMaxLedConfigWrites();
  if (*count >= maximum) {
    print("Error, The maximum number(%u) of write LED configurations has been exceeded!\n",
          static_cast<unsigned>(maximum));
    return RESULT_ERROR;
  }
  *left = static_cast<uint8_t>(maximum - *count);
  return RESULT_OK;
}

} // namespace

// The order matters: the file is opened and the writes counted before the block is read, the
// last-write question comes before the in-force check, and the burn runs only when every step
// before it gave 0. The first nonzero status is returned.
int QZCommandHandler::applyLedConfig(KoraDeviceInterface* device, const Parser& parser) {
  int status = openConfigFile(parser, false);
  if (status != RESULT_OK) {
    return status;
  }
  KoraLEDManager* led = device->getLEDManager();
  uint8_t count = 0;
  uint8_t left = 0;
  status = countLedWrites(*led, &count, &left);
  if (status != RESULT_OK) {
    return status;
  }
  LedConfig config{};
  status = readLedConfigToBurn(&config);
  // The question is asked only when one write is left and "-confirm" is absent; "-confirm" skips
  // it.
  if (status == RESULT_OK && left == 1 && !parser.hasOption(L"-confirm")) {
    status = confirmLastLedWrite(*led, config);
  }
  if (status == RESULT_OK) {
    status = refuseLedConfigInForce(*led, config, count);
  }
  if (status == RESULT_OK) {
    status = burnLedConfig(*led, config, count);
  }
  if (status != RESULT_OK) {
    return status;
  }
  // The free-item warning is given only when the count is known; if reading it fails, the
  // command's result does not change.
  if (uint8_t freeItems = 0; device->getEFuseManager()->countFreePatchItemsKnown(&freeItems) == RESULT_OK) {
    BurnReport::warnFewFreeItems(freeItems);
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
    BurnReport::printRefusal(why);
    print("Error, apply LED configuration failed=%d!\n", status);
    return status;
  }
  print("Warning, There is only one opportunity left to write the LED configuration, are you sure to "
        "continue(y/n) ? \n");
  std::fflush(stdout);
  // One character decides: 'y' or 'Y' goes on, and anything else, end of input included, gives
  // RESULT_NOT_APPLICABLE, which stops the burn without an error line.
  const int answer = readAnswer();
  return answer == 'y' || answer == 'Y' ? RESULT_OK : RESULT_NOT_APPLICABLE;
}

// Reads only the first character: the rest of the typed line stays in standard input.
int QZCommandHandler::readAnswer() { return std::getchar(); }

// A key named twice gets its own line; any other failure is followed by the line that says which
// key is wrong, then the status.
int QZCommandHandler::readLedConfigToBurn(LedConfig* config) {
  const int status = readLedConfigFile(config);
  if (status == CONFIG_NAME_REPEATED) {
    return refuseRepeatedName();
  }
  if (status != RESULT_OK) {
    printLedFileProblem();
    print("Error, get LED configuration from file failed=%d!\n", status);
  }
  return status;
}

// Describes the LED section reading kept by the configuration file manager; a status not listed
// prints nothing.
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

// Opens the file for writing (create is true), reads the block in force and writes it there; with
// no block burned yet, it gives a warning and RESULT_NOT_APPLICABLE.
int QZCommandHandler::exportLedConfig(KoraDeviceInterface* device, const Parser& parser) {
  int status = openConfigFile(parser, true);
  if (status != RESULT_OK) {
    return status;
  }
  KoraLEDManager* led = device->getLEDManager();
  // A controller without an LED manager gives RESULT_ERROR with no line printed.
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
  // Starts as a failure, so if stage never calls the copy, the error line is still printed.
  status = RESULT_ERROR;
  // The copy's status is kept for the error line; the callback's bool tells stage whether the copy
  // went through.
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

// Prints the device's eFuse bytes as a 16-by-16 grid with yellow hexadecimal column and row
// labels; row 0x0F, column 0x0A is byte 0xFA.
int QZCommandHandler::dumpEFuse(KoraDeviceInterface* device, const Parser&) {
  uint8_t bytes[EFUSE_SIZE] = {};
  const int status = device->getEFuseManager()->ReadAllRegValuefromEFuse(bytes);
  if (status != RESULT_OK) {
    print("Error, Read eFuse register failed=%d!\n", status);
    return status;
  }
  print("%s\n", "eFuse Register:");
  // Two spaces line the column labels up over the bytes, past the two-digit row labels.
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
