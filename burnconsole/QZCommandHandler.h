// Turns Fuseforge's parsed command line into at most one action on one
// controller: the help text, the controller list, or one device command on the
// controller chosen by "-index", then the restart when asked. Its result is the
// process exit status. The commands live beside it: QZCommandHandlerIdentity.cpp
// (MAC address, subsystem ID) and QZCommandHandlerLed.cpp (LED configuration,
// eFuse dump). Their console texts are exact, misspellings included
// ("alreay", "Sybsystem", "confg"): scripts that drive the program match on them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "BurnFileReading.h"
#include "CmdHelper.h"
#include "FuseforgeOptions.h"
#include "KoraBurnScope.h"
#include "KoraTypes.h"
#include "ResultCode.h"

class KoraConfigFileManager;
class KoraDeviceInterface;
class KoraDeviceManager_Win;
class KoraEFuseManager;
class KoraLEDManager;

class QZCommandHandler {
public:
  using Parser = CmdHelper<wchar_t>;

  QZCommandHandler() = default;
  QZCommandHandler(const QZCommandHandler&) = delete;
  QZCommandHandler& operator=(const QZCommandHandler&) = delete;
  // Releases nothing: the owner calls release() before the handler goes.
  virtual ~QZCommandHandler() = default;

  // The device manager is borrowed; null gives -1.
  virtual int initialize(KoraDeviceManager_Win* deviceManager);
  // Closes and deletes the configuration file manager and forgets the device manager.
  virtual int release();
  virtual int execute(const Parser& parser);
  virtual void printHelp();
  virtual int listDevices();
  virtual bool hasValidCommand(const Parser& parser);
  virtual bool hasDeviceCommand(const Parser& parser);
  virtual bool needsRestart(const Parser& parser);
  // Indexes beyond the 8 bits of a device index name no controller.
  virtual int runDeviceCommand(uint32_t index, const Parser& parser);

  virtual int burnMacAddress(KoraDeviceInterface* device, const Parser& parser);
  virtual int burnSubsystemId(KoraDeviceInterface* device, const Parser& parser);
  virtual int applyLedConfig(KoraDeviceInterface* device, const Parser& parser);
  virtual int exportLedConfig(KoraDeviceInterface* device, const Parser& parser);
  virtual int simulateLedConfig(KoraDeviceInterface* device, const Parser& parser);
  virtual int dumpEFuse(KoraDeviceInterface* device, const Parser& parser);
  virtual int restartDevice(uint32_t index);

  // 0 when the text holds six fields joined by `separator` and nothing else
  // but blanks around them, otherwise 1; `mac` is written only on 0.
  virtual int parseMacAddress(const std::wstring& text, uint8_t mac[6], const std::wstring& separator);
  // 17 characters joined by ':' or '-', or 12 characters without separator: 0; otherwise -1.
  virtual int parseMacAddressAuto(const std::wstring& text, uint8_t mac[6], char* separator);
  virtual int compareMacAddress(const uint8_t first[6], const uint8_t second[6]);
  virtual void printMacAddress(const uint8_t mac[6], const std::wstring& separator);
  virtual void printMacAddressChar(const uint8_t mac[6], char separator);
  // 0, or -1 when the file was not opened (the reason is printed).
  virtual int openConfigFile(const Parser& parser, bool create);

protected:
  // The last-LED-write question's answer: one character from standard input.
  virtual int readAnswer();

private:
  // Reads what the burn takes from the file, then takes the burn lock with
  // `burnScope`: 0 when the burn may go on, otherwise its line was printed.
  int openBurn(KoraDeviceInterface& device, uint32_t index, const Parser& parser,
               std::optional<KoraBurnScope>& burnScope);
  int runCommand(FuseforgeOptions::DeviceCommand command, KoraDeviceInterface* device, const Parser& parser);
  // An "-index" text that names no controller: the device command's or the
  // restart's failure line, and -1.
  int refuseIndexText(const std::wstring& text, const Parser& parser);

  // The burned address's lines, refreshed and read back: 0 only when the
  // eFuse holds it.
  int verifyMacAddress(KoraEFuseManager& efuse, const uint8_t wanted[6], const std::wstring& separator);
  // The ID "-ssid" or the file gives; 0, or its refusal printed.
  int readSubsystemIdToBurn(const Parser& parser, uint32_t* id);
  int refuseSubsystemText(const std::wstring& text);
  // A file that gives a name twice (the configuration file manager's
  // repeatedName): the line that names it, and -1.
  int refuseRepeatedName();

  // The last-LED-write question, for a block the burn can take: 0 on yes;
  // 1 on any other answer; a refused block's status, its reason printed.
  int confirmLastLedWrite(KoraLEDManager& led, const LedConfig& config);
  // The file's LED configuration; 0, or the line that says what is wrong with it.
  int readLedConfigToBurn(LedConfig* config);

  // Opens the file and reads what the line's burn takes from it (nothing for
  // a burn that takes nothing); 0, or the open's failure (its line printed).
  int readBurnFile(const Parser& parser);
  // The reading of readBurnFile, or the file read now when there was none.
  int readLedConfigFile(LedConfig* config);
  int readSubsystemIdFile(uint32_t* id, std::wstring& text);
  // The line that says which LED key of the file is unusable and why.
  void printLedFileProblem();

  KoraDeviceManager_Win* m_pDeviceManager = nullptr;
  KoraConfigFileManager* m_pConfigFileManager = nullptr;
  std::optional<BurnFileReading> m_burnFile;
};
