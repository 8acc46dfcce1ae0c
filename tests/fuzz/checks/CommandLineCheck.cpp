#include "CommandLineCheck.h"

#include "CmdHelper.h"
#include "FuzzInput.h"

namespace qzfuzz {

namespace {

using Parser = CmdHelper<wchar_t>;

// The names Fuseforge asks for.
constexpr const wchar_t* kOptionNames[] = {L"-index", L"-mac", L"-ssid", L"-file", L"-tag", L"-ledapp",
                                           L"-ledsim", L"-confirm", L"-wol", L"-help"};

std::wstring folded(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    }
  }
  return text;
}

struct Parsed {
  Parser parser{L'/', L'-', false};
  std::vector<std::wstring> args;
  std::vector<wchar_t*> argv;

  explicit Parsed(std::vector<std::wstring> arguments) : args(std::move(arguments)) {
    for (std::wstring& arg : args) {
      argv.push_back(arg.data());
    }
    parser.parse(static_cast<int>(argv.size()), argv.data());
  }
};

std::vector<std::wstring> retyped(const Parser& parser) {
  std::vector<std::wstring> args{L"fuseforge"};
  args.insert(args.end(), parser.switches().begin(), parser.switches().end());
  for (const auto& [name, value] : parser.options()) {
    args.push_back(name);
    if (!value.empty()) {
      args.push_back(value);
    }
  }
  return args;
}

std::string checkLookup(const Parsed& parsed, const std::wstring& name) {
  bool named = false;
  bool valueTyped = false;
  std::wstring value = L"\x1Funset";
  const bool found = parsed.parser.getOptionValue(name, value) == 0;
  for (size_t i = 1; i < parsed.args.size(); ++i) {
    if (folded(parsed.args[i]) == name) {
      named = true;
      const bool last = i + 1 == parsed.args.size();
      // An option's value is the next argument unless that is an option too.
      const bool noValueFollows = last || parsed.parser.isOption(parsed.args[i + 1]) || parsed.args[i + 1].empty();
      valueTyped = valueTyped || (value.empty() ? noValueFollows : !last && parsed.args[i + 1] == value);
    }
  }
  if (found != named || found != parsed.parser.hasOption(name)) {
    return "option " + narrow(name) + (found ? " found" : " not found") + ", yet " +
           (named ? "an argument names it" : "no argument names it");
  }
  if (!found && value != L"\x1Funset") {
    return "the lookup of the absent option " + narrow(name) + " changed the value";
  }
  if (found && !valueTyped) {
    return "option " + narrow(name) + " gives '" + narrow(value) + "', typed after none of its names";
  }
  return {};
}

} // namespace

std::string checkCommandLine(std::string_view input) {
  std::vector<std::wstring> args{L"fuseforge"};
  if (!input.empty()) {
    for (const std::string_view line : lines(input, 64)) {
      // An argument ends at its first NUL, as the C runtime hands it over.
      const std::wstring arg = wideText(line);
      args.push_back(arg.substr(0, arg.find(L'\0')));
    }
  }
  const Parsed first(args);
  const Parsed second(retyped(first.parser));
  if (second.parser.switches() != first.parser.switches() || second.parser.options() != first.parser.options()) {
    return "the parsed command line, typed again, parses otherwise";
  }
  for (const wchar_t* name : kOptionNames) {
    if (std::string problem = checkLookup(first, name); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

} // namespace qzfuzz
