#include "BurnCommandLine.h"

#include <algorithm>
#include <vector>

namespace {

struct KnownOption {
  const wchar_t* name;
  bool takesValue;
};

// Fuseforge's options; those without a value take none, so a word after one
// is a word of its own.
constexpr KnownOption KNOWN_OPTIONS[] = {
    {L"-h", false},      {L"-?", false},      {L"-listdev", false}, {L"-index", true},    {L"-restart", false},
    {L"-mac", true},     {L"-ssid", true},    {L"-ledapp", false},  {L"-ledexp", false},  {L"-ledsim", false},
    {L"-efuse", false},  {L"-tag", true},     {L"-confirm", false}, {L"-file", true},
};

const KnownOption* findKnown(const BurnCommandLine::Parser& parser, const std::wstring& text) {
  for (const KnownOption& option : KNOWN_OPTIONS) {
    if (parser.isOption(text) && parser.sameName(text, option.name)) {
      return &option;
    }
  }
  return nullptr;
}


bool isValueOption(const BurnCommandLine::Parser& parser, const std::wstring& text) {
  return parser.isOption(text) && (parser.sameName(text, L"-mac") || parser.sameName(text, L"-ssid"));
}

// A word the parser refused as a value only for its leading dash.
bool isDashLedValue(const BurnCommandLine::Parser& parser, const BurnCommandLine::Parser::Argument& next) {
  return parser.isOption(next.text) && findKnown(parser, next.text) == nullptr;
}

} // namespace

std::vector<std::wstring> BurnCommandLine::burningCommands(const Parser& parser) {
  const bool ssidFromFile = parser.hasOption(L"-ssid") && parser.hasOption(L"-file");
  const std::vector<Parser::Argument>& arguments = parser.arguments();
  std::vector<std::wstring> commands;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& text = arguments[i].text;
    const bool valued = arguments[i].value.has_value() ||
                        (i + 1 < arguments.size() && isDashLedValue(parser, arguments[i + 1]));
    const bool burns = parser.isOption(text) &&
                       (parser.sameName(text, L"-ledapp") || (valued && isValueOption(parser, text)) ||
                        (ssidFromFile && parser.sameName(text, L"-ssid")));
    const bool named = std::any_of(commands.begin(), commands.end(),
                                   [&](const std::wstring& command) { return parser.sameName(command, text); });
    if (burns && !named) {
      commands.push_back(text);
    }
  }
  return commands;
}

bool BurnCommandLine::namesABurn(const Parser& parser) { return !burningCommands(parser).empty(); }

std::vector<std::wstring> BurnCommandLine::otherCommands(const Parser& parser) {
  static const wchar_t* const COMMANDS[] = {L"-mac",   L"-ssid",    L"-ledexp", L"-ledsim",
                                            L"-efuse", L"-listdev", L"-restart"};
  const std::vector<std::wstring> burns = burningCommands(parser);
  std::vector<std::wstring> others;
  const auto listed = [&](const std::vector<std::wstring>& names, const std::wstring& text) {
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& name) { return parser.sameName(name, text); });
  };
  for (const Parser::Argument& argument : parser.arguments()) {
    const std::wstring& text = argument.text;
    const bool command = parser.isOption(text) && std::any_of(std::begin(COMMANDS), std::end(COMMANDS),
                                                              [&](const wchar_t* name) { return parser.sameName(text, name); });
    if (command && !listed(burns, text) && !listed(others, text)) {
      others.push_back(text);
    }
  }
  return others;
}

std::optional<std::wstring> BurnCommandLine::emptyBurnValue(const Parser& parser) {
  for (const Parser::Argument& argument : parser.arguments()) {
    if (isValueOption(parser, argument.text) && argument.value && argument.value->empty()) {
      return argument.text;
    }
  }
  return std::nullopt;
}

std::optional<BurnCommandLine::Finding> BurnCommandLine::firstFault(const Parser& parser) {
  std::vector<const Parser::Argument*> seen;
  for (const Parser::Argument& argument : parser.arguments()) {
    const KnownOption* known = findKnown(parser, argument.text);
    if (known == nullptr) {
      return Finding{Fault::Unknown, argument.text};
    }
    if (!known->takesValue && argument.value) {
      return Finding{Fault::Unknown, *argument.value};
    }
    // An option without a value and one with an empty value say the same.
    const std::wstring value = argument.value.value_or(std::wstring());
    for (const Parser::Argument* earlier : seen) {
      if (parser.sameName(earlier->text, argument.text) && earlier->value.value_or(std::wstring()) != value) {
        return Finding{Fault::Repeated, argument.text};
      }
    }
    seen.push_back(&argument);
  }
  return std::nullopt;
}
