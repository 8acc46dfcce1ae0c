// Splits a program's argument vector into switches and options with values and
// answers lookups by name. Keys keep the case the user typed; case folding
// happens only at lookup, so that "-MAC 1 -mac 2" stores both.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

template <typename CharT>
class CmdHelper {
public:
  using String = std::basic_string<CharT>;
  using SwitchList = std::vector<String>;
  using OptionMap = std::map<String, String>;
  // One argument as the parse took it: an option with the value it took, or
  // a switch or other text on its own (no value). Lookups see only the first
  // of equal option keys and never the other texts; this list keeps them all.
  struct Argument {
    String text;
    std::optional<String> value;
    bool operator==(const Argument&) const = default;
  };

  CmdHelper(CharT switchPrefix, CharT optionPrefix, bool caseSensitive)
      : m_switchPrefix(switchPrefix), m_optionPrefix(optionPrefix), m_caseSensitive(caseSensitive) {}
  CmdHelper(const CmdHelper&) = delete;
  CmdHelper& operator=(const CmdHelper&) = delete;
  virtual ~CmdHelper() = default;

  // Always succeeds. The vector is borrowed and must outlive the parser.
  virtual int parse(int count, CharT** argv) {
    m_argCount = count;
    m_argv = argv;
    m_switches.clear();
    m_options.clear();
    m_arguments.clear();
    if (count < 2 || argv == nullptr) {
      return 0;
    }
    for (int i = 1; i < count; ++i) {
      const String arg = argv[i] != nullptr ? String(argv[i]) : String();
      if (isSwitch(arg)) {
        m_switches.push_back(arg);
        m_arguments.push_back({arg, std::nullopt});
      } else if (isOption(arg)) {
        // Only the option prefix bars a value: "-file /data/x.cfg" takes a path.
        if (i + 1 < count && argv[i + 1] != nullptr && !isOption(String(argv[i + 1]))) {
          m_options.emplace(arg, String(argv[i + 1]));  // the first of equal keys stays
          m_arguments.push_back({arg, String(argv[i + 1])});
          ++i;
        } else {
          m_options.emplace(arg, String());
          m_arguments.push_back({arg, std::nullopt});
        }
      } else {
        m_arguments.push_back({arg, std::nullopt});
      }
    }
    return 0;
  }

  virtual int getArgCount() const { return m_argCount; }
  virtual bool hasArguments() const { return m_argCount > 1; }
  virtual void setSwitchPrefix(CharT prefix) { m_switchPrefix = prefix; }
  virtual void setOptionPrefix(CharT prefix) { m_optionPrefix = prefix; }
  virtual void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
  virtual bool hasSwitch(const String& name) const { return findSwitch(name) != m_switches.end(); }
  virtual bool hasOption(const String& name) const { return findOption(name) != m_options.end(); }

  // 0 with the value copied; -1 for an absent option, `value` left untouched
  // (callers preset it and rely on that).
  virtual int getOptionValue(const String& name, String& value) const {
    const auto it = findOption(name);
    if (it == m_options.end()) {
      return -1;
    }
    value = it->second;
    return 0;
  }

  virtual bool isSwitch(const String& arg) const { return arg.size() > 1 && arg[0] == m_switchPrefix; }
  virtual bool isOption(const String& arg) const { return arg.size() > 1 && arg[0] == m_optionPrefix; }

  virtual typename SwitchList::const_iterator findSwitch(const String& name) const {
    const String query = folded(name);
    for (auto it = m_switches.begin(); it != m_switches.end(); ++it) {
      if (folded(*it) == query) {
        return it;
      }
    }
    return m_switches.end();
  }

  virtual typename OptionMap::const_iterator findOption(const String& name) const {
    const String query = folded(name);
    for (auto it = m_options.begin(); it != m_options.end(); ++it) {
      if (folded(it->first) == query) {
        return it;
      }
    }
    return m_options.end();
  }

  const SwitchList& switches() const { return m_switches; }
  const OptionMap& options() const { return m_options; }
  // Every argument after the program's name, in command-line order.
  const std::vector<Argument>& arguments() const { return m_arguments; }
  // Whether two names are the same option under this parser's case rule.
  bool sameName(const String& first, const String& second) const { return folded(first) == folded(second); }

private:
  // The "C" locale's tolower: only 'A' to 'Z' change.
  String folded(const String& text) const {
    String out = text;
    if (!m_caseSensitive) {
      for (CharT& c : out) {
        if (c >= CharT('A') && c <= CharT('Z')) {
          c = static_cast<CharT>(c - CharT('A') + CharT('a'));
        }
      }
    }
    return out;
  }

  int m_argCount = 1;
  CharT** m_argv = nullptr;
  SwitchList m_switches;
  OptionMap m_options;
  std::vector<Argument> m_arguments;
  CharT m_switchPrefix;
  CharT m_optionPrefix;
  bool m_caseSensitive;
};
