// Fuseforge's options, one row each: the help text lists them, the burn-line
// rules know them and the handler picks its device command from them, so that
// an option is added in one place.
#pragma once
#include <span>
#include <string>

#include "CmdHelper.h"

class FuseforgeOptions {
public:
  using Parser = CmdHelper<wchar_t>;

  // The device commands, in the order in which the first present one is chosen.
  enum class DeviceCommand { None, Mac, Ssid, LedApply, LedExport, LedSimulate, EFuseDump };

  enum class Kind {
    Help,     // shows the help text, whatever else the line holds
    Command,  // an action of its own: the list, the restart or a device command
    Modifier, // changes how a command runs
  };

  // When an option burns rather than only shows.
  enum class Burn {
    Never,
    Always,          // "-ledapp"
    WithValue,       // "-mac": a value is burned; without one the value in force is shown
    WithValueOrFile, // "-ssid": as "-mac", or the value of the file when "-file" is given
  };

  struct Option {
    const wchar_t* name;
    // An option without a value takes none: a word after it is a word of its own.
    bool takesValue;
    Kind kind;
    DeviceCommand command;
    Burn burn;
    // The help text shows "[value]" after the name.
    bool helpShowsValue;
    const wchar_t* help;
  };

  // Every option, in the help text's order, which is also the order of the
  // device commands.
  static std::span<const Option> all();

  // The option `text` names under the parser's case rule; null for a text
  // that is no option or none of Fuseforge's.
  static const Option* find(const Parser& parser, const std::wstring& text);

  // The option's value; empty when the option is absent or has none.
  static std::wstring valueOf(const Parser& parser, const wchar_t* name);

  // The line asks for the help text.
  static bool asksForHelp(const Parser& parser);

  // The first device command the line holds, in the table's order.
  static DeviceCommand firstDeviceCommand(const Parser& parser);
};
