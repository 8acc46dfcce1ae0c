// What a command line that burns must hold before anything is burned. The
// parser keeps what it does not know and its lookups answer with one of a
// repeated option, silently: harmless for a command that only shows
// something, but a burn is for good, so a misspelt option or a second value
// must stop it rather than let a default or the other value be burned.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "CmdHelper.h"

class BurnCommandLine {
public:
  using Parser = CmdHelper<wchar_t>;

  enum class Fault {
    Unknown,  // not one of Fuseforge's options, or a word no option takes
    Repeated, // an option given again with another value
  };
  struct Finding {
    Fault fault;
    std::wstring argument; // as typed
  };

  // The burning commands the line names, each once as first typed, in
  // command-line order: "-mac" or "-ssid" with a value, "-ssid" with
  // "-file", or "-ledapp", wherever and however often they stand (which of a
  // repeated option the lookups would answer with does not matter). An empty
  // value, or a dash-led word that is no option, after "-mac" or "-ssid" was
  // meant as a value: the parser would turn it into a line that only shows.
  static std::vector<std::wstring> burningCommands(const Parser& parser);
  static bool namesABurn(const Parser& parser);

  // The commands of a line that do not burn, each once as first typed, in
  // command-line order: "-mac" or "-ssid" that only shows, "-ledexp",
  // "-ledsim", "-efuse", "-listdev", "-restart". Beside a burn, one of them
  // would either run in its place or after it.
  static std::vector<std::wstring> otherCommands(const Parser& parser);

  // The first burning option typed with an empty value, which would show
  // rather than burn.
  static std::optional<std::wstring> emptyBurnValue(const Parser& parser);

  // The first argument, in command-line order, that keeps the line from
  // burning; none when every argument is a known option with its value and
  // no option (in any case) is given twice with different values.
  static std::optional<Finding> firstFault(const Parser& parser);
};
