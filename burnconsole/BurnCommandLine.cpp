/*
 * Sorts a burning command line by walking the parser's full argument list in command-line order,
 * rather than its lookups, which answer with only one of equal option keys. burningCommands
 * decides which options burn, and otherCommands collects every other command except those.
 * emptyBurnValue finds a burning option given an empty value, and firstFault finds the first
 * unknown word or conflicting repeat. Names are always compared with the parser's sameName, so
 * case is handled as the parser's lookups handle it.
 */
#include "BurnCommandLine.h"

#include <algorithm>
#include <vector>

#include "FuseforgeOptions.h"

namespace {

using Option = FuseforgeOptions::Option;
using Burn = FuseforgeOptions::Burn;

// "-mac" and "-ssid": a value is burned, none shows the value in force.
bool burnsItsValue(const Option* option) {
  // An unknown word has no option (null), so it never burns.
  return option != nullptr && (option->burn == Burn::WithValue || option->burn == Burn::WithValueOrFile);
}

// A word the parser refused as a value only for its leading dash.
bool isDashLedValue(const BurnCommandLine::Parser& parser, const BurnCommandLine::Parser::Argument& next) {
  // In "-mac -xyz", "-xyz" carries the option prefix, so parse left "-mac" without a value. Yet no
  // option is named "-xyz", so it counts here as -mac's value.
  return parser.isOption(next.text) && FuseforgeOptions::find(parser, next.text) == nullptr;
}

bool listed(const BurnCommandLine::Parser& parser, const std::vector<std::wstring>& names, const std::wstring& text) {
  return std::any_of(names.begin(), names.end(), [&](const std::wstring& name) { return parser.sameName(name, text); });
}

} // namespace

std::vector<std::wstring> BurnCommandLine::burningCommands(const Parser& parser) {
  const bool fromFile = parser.hasOption(L"-file");
  const std::vector<Parser::Argument>& arguments = parser.arguments();
  std::vector<std::wstring> commands;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& text = arguments[i].text;
    const Option* option = FuseforgeOptions::find(parser, text);
    // An empty string is still a value: parse takes "" as the next word because it is too short to
    // be dash-led. So "-mac """ counts as valued here, and emptyBurnValue reports it.
    const bool valued = arguments[i].value.has_value() ||
                        (i + 1 < arguments.size() && isDashLedValue(parser, arguments[i + 1]));
    // "-ssid -file x.cfg" burns although -ssid has no value, because -file is present and -ssid
    // burns with a value or a file. A plain "-ssid" only shows.
    const bool burns = option != nullptr && (option->burn == Burn::Always || (valued && burnsItsValue(option)) ||
                                             (fromFile && option->burn == Burn::WithValueOrFile));
    // Deduplicated with sameName, so "-MAC 1 -mac 2" under a case-insensitive parser lists "-MAC"
    // once, as first typed.
    if (burns && !listed(parser, commands, text)) {
      commands.push_back(text);
    }
  }
  return commands;
}

bool BurnCommandLine::namesABurn(const Parser& parser) { return !burningCommands(parser).empty(); }

std::vector<std::wstring> BurnCommandLine::otherCommands(const Parser& parser) {
  const std::vector<std::wstring> burns = burningCommands(parser);
  std::vector<std::wstring> others;
  for (const Parser::Argument& argument : parser.arguments()) {
    const std::wstring& text = argument.text;
    const Option* option = FuseforgeOptions::find(parser, text);
    const bool command = option != nullptr && option->kind == FuseforgeOptions::Kind::Command;
    // Leaving out names already counted as burns keeps a burning -mac from also being listed as a
    // showing one.
    if (command && !listed(parser, burns, text) && !listed(parser, others, text)) {
      others.push_back(text);
    }
  }
  return others;
}

std::optional<std::wstring> BurnCommandLine::emptyBurnValue(const Parser& parser) {
  for (const Parser::Argument& argument : parser.arguments()) {
    if (burnsItsValue(FuseforgeOptions::find(parser, argument.text)) && argument.value && argument.value->empty()) {
      return argument.text;
    }
  }
  return std::nullopt;
}

std::optional<BurnCommandLine::Finding> BurnCommandLine::firstFault(const Parser& parser) {
  std::vector<const Parser::Argument*> seen;
  for (const Parser::Argument& argument : parser.arguments()) {
    const Option* known = FuseforgeOptions::find(parser, argument.text);
    if (known == nullptr) {
      return Finding{Fault::Unknown, argument.text};
    }
    // When an option that takes no value swallowed the next word, that word was really a stray
    // argument, so the word is what gets reported.
    if (!known->takesValue && argument.value) {
      return Finding{Fault::Unknown, *argument.value};
    }
    // An option without a value and one with an empty value say the same.
    const std::wstring value = argument.value.value_or(std::wstring());
    // Each argument is checked against every earlier one of the same name. "-mac 1 -mac 1" passes,
    // while "-mac 1 -mac 2" stops at the second.
    for (const Parser::Argument* earlier : seen) {
      if (parser.sameName(earlier->text, argument.text) && earlier->value.value_or(std::wstring()) != value) {
        return Finding{Fault::Repeated, argument.text};
      }
    }
    // Stores pointers into the parser's own list, which stay valid only while the parser is not
    // parsed again.
    seen.push_back(&argument);
  }
  return std::nullopt;
}
