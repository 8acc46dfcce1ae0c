#include "CommandLineCheck.h"

#include <algorithm>
#include <map>
#include <optional>

#include "BurnCommandLine.h"
#include "CmdHelper.h"
#include "FuzzInput.h"

namespace qzfuzz {

namespace {

using Parser = CmdHelper<wchar_t>;

// Fuseforge's options, as its help lists them, and whether each takes a value.
struct Known {
  const wchar_t* name;
  bool takesValue;
};
constexpr Known kKnownOptions[] = {
    {L"-h", false},     {L"-?", false},     {L"-listdev", false}, {L"-index", true},   {L"-restart", false},
    {L"-mac", true},    {L"-ssid", true},   {L"-ledapp", false},  {L"-ledexp", false}, {L"-ledsim", false},
    {L"-efuse", false}, {L"-tag", true},    {L"-confirm", false}, {L"-file", true},
};
// Names the lookups are asked for, known or not.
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

const Known* known(const std::wstring& arg) {
  for (const Known& option : kKnownOptions) {
    if (arg.size() > 1 && arg[0] == L'-' && folded(arg) == option.name) {
      return &option;
    }
  }
  return nullptr;
}

// Read as a user means it: each argument an option Fuseforge knows, a value
// right after one that takes it; the values typed for each option. Nothing
// when some argument is neither.
std::optional<std::map<std::wstring, std::vector<std::wstring>>> meant(const std::vector<std::wstring>& args) {
  std::map<std::wstring, std::vector<std::wstring>> values;
  for (size_t i = 1; i < args.size(); ++i) {
    const Known* option = known(args[i]);
    if (option == nullptr) {
      return std::nullopt;
    }
    const bool valueFollows = i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1][0] == L'-');
    values[option->name].push_back(option->takesValue && valueFollows ? args[i + 1] : L"");
    if (option->takesValue && valueFollows) {
      ++i;
    }
  }
  return values;
}

// A line that burns runs only when it means one thing: every argument is
// known (or a value), and each option's lookup gives the one value typed
// after every one of its names.
std::string checkBurningLine(const Parsed& parsed) {
  if (!BurnCommandLine::namesABurn(parsed.parser)) {
    return {};
  }
  const bool passes = !BurnCommandLine::firstFault(parsed.parser).has_value();
  const auto values = meant(parsed.args);
  if (!values) {
    return passes ? "a burning line with an argument Fuseforge does not know passes its check" : std::string();
  }
  for (const auto& entry : *values) {
    const std::wstring& name = entry.first;
    const std::vector<std::wstring>& typed = entry.second;
    const bool oneValue = std::all_of(typed.begin(), typed.end(), [&](const std::wstring& v) { return v == typed[0]; });
    if (!oneValue) {
      return passes ? "a burning line that gives " + narrow(name) + " two values passes its check" : std::string();
    }
    std::wstring value;
    if (passes && (parsed.parser.getOptionValue(name, value) != 0 || value != typed[0])) {
      return "a burning line passes its check, yet " + narrow(name) + " reads '" + narrow(value) + "', typed '" +
             narrow(typed[0]) + "'";
    }
  }
  return passes ? std::string() : "a burning line of known options with one value each fails its check";
}

bool optionText(const std::wstring& arg) { return arg.size() > 1 && arg[0] == L'-'; }

// The model of the parser's options: each option typed, with the argument
// after it as its value unless that is an option too; of two typed exactly
// alike the first stays; a lookup answers with the option whose text, taken
// exactly, sorts first among those that name it in any case.
std::optional<std::wstring> modelValue(const std::vector<std::wstring>& args, const std::wstring& name) {
  std::optional<std::pair<std::wstring, std::wstring>> answer;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!optionText(args[i])) {
      continue;
    }
    const bool valueFollows = i + 1 < args.size() && !optionText(args[i + 1]);
    const std::wstring value = valueFollows ? args[i + 1] : L"";
    if (folded(args[i]) == name && (!answer || args[i] < answer->first)) {
      answer = std::make_pair(args[i], value);
    }
    if (valueFollows) {
      ++i;
    }
  }
  return answer ? std::optional<std::wstring>(answer->second) : std::nullopt;
}

std::string checkFirstValueRule(const Parsed& parsed, const std::wstring& name) {
  std::wstring value;
  const std::optional<std::wstring> read =
      parsed.parser.getOptionValue(name, value) == 0 ? std::optional<std::wstring>(value) : std::nullopt;
  const std::optional<std::wstring> expected = modelValue(parsed.args, name);
  if (read != expected) {
    return "the lookup of " + narrow(name) + " gives " + (read ? "'" + narrow(*read) + "'" : "nothing") +
           ", the model " + (expected ? "'" + narrow(*expected) + "'" : "nothing");
  }
  return {};
}

// The model of the burning commands a line names, each once (in any case)
// as first typed: -ledapp; -mac or -ssid with something typed after it as
// its value (a word no option takes, or a dash-led word that is no option
// Fuseforge knows); -ssid on a line that also has -file.
std::vector<std::wstring> modelBurns(const std::vector<std::wstring>& args) {
  const auto typed = [&](const wchar_t* name) {
    return std::any_of(args.begin() + 1, args.end(), [&](const std::wstring& arg) { return folded(arg) == name; });
  };
  const bool ssidFromFile = typed(L"-ssid") && typed(L"-file");
  std::vector<std::wstring> burns;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!optionText(args[i])) {
      continue;
    }
    const std::wstring name = folded(args[i]);
    const bool valued = i + 1 < args.size() && (!optionText(args[i + 1]) || known(args[i + 1]) == nullptr);
    const bool burns_ = name == L"-ledapp" || (valued && (name == L"-mac" || name == L"-ssid")) ||
                        (ssidFromFile && name == L"-ssid");
    if (burns_ && std::find(burns.begin(), burns.end(), name) == burns.end()) {
      burns.push_back(name);
    }
    if (i + 1 < args.size() && !optionText(args[i + 1])) {
      ++i;
    }
  }
  return burns;
}

std::string checkBurnsNamed(const Parsed& parsed) {
  std::vector<std::wstring> named;
  for (const std::wstring& command : BurnCommandLine::burningCommands(parsed.parser)) {
    named.push_back(folded(command));
  }
  const std::vector<std::wstring> expected = modelBurns(parsed.args);
  if (named != expected || BurnCommandLine::namesABurn(parsed.parser) != !expected.empty()) {
    std::string list;
    for (const std::wstring& name : expected) {
      list += " " + narrow(name);
    }
    return "the line names " + std::to_string(named.size()) + " burning commands, the model" +
           (list.empty() ? " none" : list);
  }
  return {};
}

// The model of the commands beside the burns: each of -mac, -ssid, -ledexp,
// -ledsim, -efuse, -listdev and -restart typed as an option, once (in any
// case) as first typed, unless it is one of the burns.
std::vector<std::wstring> modelOthers(const std::vector<std::wstring>& args) {
  static const std::vector<std::wstring> commands = {L"-mac",   L"-ssid",    L"-ledexp", L"-ledsim",
                                                     L"-efuse", L"-listdev", L"-restart"};
  const std::vector<std::wstring> burns = modelBurns(args);
  std::vector<std::wstring> others;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring name = folded(args[i]);
    if (optionText(args[i]) && std::find(commands.begin(), commands.end(), name) != commands.end() &&
        std::find(burns.begin(), burns.end(), name) == burns.end() &&
        std::find(others.begin(), others.end(), name) == others.end()) {
      others.push_back(name);
    }
  }
  return others;
}

std::string checkOthersNamed(const Parsed& parsed) {
  std::vector<std::wstring> named;
  for (const std::wstring& command : BurnCommandLine::otherCommands(parsed.parser)) {
    named.push_back(folded(command));
  }
  if (named != modelOthers(parsed.args)) {
    return "the line names " + std::to_string(named.size()) + " commands beside its burns, the model " +
           std::to_string(modelOthers(parsed.args).size());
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
    if (std::string problem = checkFirstValueRule(first, name); !problem.empty()) {
      return problem;
    }
  }
  if (std::string problem = checkBurnsNamed(first); !problem.empty()) {
    return problem;
  }
  if (std::string problem = checkOthersNamed(first); !problem.empty()) {
    return problem;
  }
  return checkBurningLine(first);
}

} // namespace qzfuzz
