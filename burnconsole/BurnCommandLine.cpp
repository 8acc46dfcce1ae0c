#include "BurnCommandLine.h"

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

} // namespace

bool BurnCommandLine::namesABurn(const Parser& parser) {
  for (const Parser::Argument& argument : parser.arguments()) {
    const bool hasValue = argument.value && !argument.value->empty();
    if (!parser.isOption(argument.text)) {
      continue;
    }
    if (parser.sameName(argument.text, L"-ledapp") ||
        (hasValue && (parser.sameName(argument.text, L"-mac") || parser.sameName(argument.text, L"-ssid")))) {
      return true;
    }
  }
  return parser.hasOption(L"-ssid") && parser.hasOption(L"-file");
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
