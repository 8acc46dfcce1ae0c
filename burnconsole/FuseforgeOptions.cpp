/*
 * Holds Fuseforge's option table and the lookups over it. The help text walks every row, find
 * matches a typed word against the rows by the parser's own name rule, and the help and
 * device-command queries scan the rows from the top. A row's position therefore decides which
 * device command runs when a line names several, and adding a row makes it known to all of these
 * at once.
 */
#include "FuseforgeOptions.h"

namespace {

using Option = FuseforgeOptions::Option;
using Kind = FuseforgeOptions::Kind;
using Command = FuseforgeOptions::DeviceCommand;
using Burn = FuseforgeOptions::Burn;

// Row order is the help order and the device-command priority: for "-efuse -ssid 0x98062066" the
// "-ssid" row is met first, so the subsystem ID command is chosen and "-efuse" is not run.
constexpr Option OPTIONS[] = {
    {L"-h", false, Kind::Help, Command::None, Burn::Never, false, L"Show help message"},
    {L"-?", false, Kind::Help, Command::None, Burn::Never, false, L"Show help message"},
    {L"-listdev", false, Kind::Command, Command::None, Burn::Never, false,
     L"List all QZ6295/QZ6295S devices on your machine."},
    {L"-index", true, Kind::Modifier, Command::None, Burn::Never, true,
     L"Specify the network card index(decimal from 0) to operate. eg: -index 0"},
    {L"-restart", false, Kind::Command, Command::None, Burn::Never, false,
     L"Restart specific device. eg: -index 0 -restart"},
    {L"-mac", true, Kind::Command, Command::Mac, Burn::WithValue, true,
     L"Burn MAC address. eg: -index 0 -mac 0A:3E:51:7C:D2:94"},
    {L"-ssid", true, Kind::Command, Command::Ssid, Burn::WithValueOrFile, true,
     L"Burn subsystem ID (hexadecimal, high 2 bytes is subdevice ID). eg: -index 0 -ssid 0x98062066."},
    {L"-ledapp", false, Kind::Command, Command::LedApply, Burn::Always, false,
     L"Apply LED configuration from confg file(default use qz6295.cfg) to eFuse."},
    {L"-ledexp", false, Kind::Command, Command::LedExport, Burn::Never, false,
     L"Export LED configuration to confg file(default use qz6295.cfg) from eFuse."},
    {L"-ledsim", false, Kind::Command, Command::LedSimulate, Burn::Never, false,
     L"Simulate LED configuration from config file(default use qz6295.cfg)."},
    {L"-efuse", false, Kind::Command, Command::EFuseDump, Burn::Never, false, L"Dump all eFuse registers."},
    {L"-tag", true, Kind::Modifier, Command::None, Burn::Never, false,
     L"Combine with -mac command, specify MAC address separator."},
    {L"-confirm", false, Kind::Modifier, Command::None, Burn::Never, false,
     L"Combine with -ledapp command, skip confirmation prompt steps."},
    {L"-file", true, Kind::Modifier, Command::None, Burn::Never, false,
     L"Combine with other command, specific config file(absolute path) to operate."},
};

} // namespace

std::span<const Option> FuseforgeOptions::all() { return OPTIONS; }

const Option* FuseforgeOptions::find(const Parser& parser, const std::wstring& text) {
  // A word the parser does not treat as an option, such as a value after "-mac", is never matched
  // against the names.
  if (!parser.isOption(text)) {
    return nullptr;
  }
  for (const Option& option : OPTIONS) {
    // The first matching row wins; "-h" and "-?" are separate rows of the same kind.
    if (parser.sameName(text, option.name)) {
      return &option;
    }
  }
  return nullptr;
}

std::wstring FuseforgeOptions::valueOf(const Parser& parser, const wchar_t* name) {
  std::wstring value;
  // The call's status is ignored: an absent option or one without a value both leave the string
  // empty, so callers cannot tell them apart.
  parser.getOptionValue(name, value);
  return value;
}

bool FuseforgeOptions::asksForHelp(const Parser& parser) {
  // Only the "-h" and "-?" rows are of kind Help; either one present is enough, whatever else the
  // line holds.
  for (const Option& option : OPTIONS) {
    if (option.kind == Kind::Help && parser.hasOption(option.name)) {
      return true;
    }
  }
  return false;
}

FuseforgeOptions::DeviceCommand FuseforgeOptions::firstDeviceCommand(const Parser& parser) {
  for (const Option& option : OPTIONS) {
    // Rows whose command is None (help, "-listdev", "-restart" and the modifiers) are passed over,
    // so a line with only those gives None.
    if (option.command != Command::None && parser.hasOption(option.name)) {
      return option.command;
    }
  }
  return Command::None;
}
