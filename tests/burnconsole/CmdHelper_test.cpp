/*
 * Tests CmdHelper directly: how option values are picked; how keys, switches and the full argument
 * list are kept; case-sensitive lookup; short argument counts; reparsing; and the narrow-character
 * form. Arguments builds an argv-like vector with the program name first and a null at the end.
 * Parsed parses it once, with '/' for switches, '-' for options and lookups that ignore case.
 */
#include "CmdHelper.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Owns an argument vector the way the C runtime hands one to wmain.
class Arguments {
public:
  Arguments(std::initializer_list<const wchar_t*> args) {
    m_storage.emplace_back(L"fuseforge");
    for (const wchar_t* arg : args) {
      m_storage.emplace_back(arg);
    }
    // Pointers are taken only after every string is stored, so no growth of the vector moves them
    // afterwards.
    for (std::wstring& arg : m_storage) {
      m_pointers.push_back(arg.data());
    }
    m_pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(m_storage.size()); }
  wchar_t** vector() { return m_pointers.data(); }

private:
  std::vector<std::wstring> m_storage;
  std::vector<wchar_t*> m_pointers;
};

struct Parsed {
  explicit Parsed(std::initializer_list<const wchar_t*> args) : arguments(args) {
    parser.parse(arguments.count(), arguments.vector());
  }
  std::wstring value(const wchar_t* name) const {
    // The sentinel stays when getOptionValue finds no option and leaves out untouched, which tells
    // an absent option from an empty value.
    std::wstring out = L"<absent>";
    parser.getOptionValue(name, out);
    return out;
  }
  Arguments arguments;
  CmdHelper<wchar_t> parser{L'/', L'-', false};
};

TEST(CmdHelper, OptionValuesFollowTheOptionPrefixRule) {
  struct Case {
    std::initializer_list<const wchar_t*> args;
    const wchar_t* option;
    const wchar_t* value;
  };
  // Read from the cases: the next word becomes the value unless it starts with '-' and is longer
  // than one character. Such a word becomes an option of its own, and an option with nothing after
  // it gets an empty value.
  const Case cases[] = {
      {{L"-mac", L"20-11"}, L"-mac", L"20-11"},
      {{L"-index", L"-1"}, L"-index", L""},            // a value cannot start with '-'
      {{L"-index", L"-1"}, L"-1", L""},                // ... it becomes an option itself
      {{L"-file", L"/data/x.cfg"}, L"-file", L"/data/x.cfg"},  // the switch prefix may start a value
      {{L"-tag", L"-"}, L"-tag", L"-"},                // one character is no option
      {{L"-MAC", L"1", L"-mac", L"2"}, L"-mac", L"1"}, // "-MAC" sorts first
      {{L"-mac", L"1", L"-mac", L"2"}, L"-mac", L"1"}, // the first value stays
      {{L"-Listdev"}, L"-listdev", L""},
      {{L"-efuse", L"-ssid"}, L"-ssid", L""},          // an option at the end has an empty value
      {{L"--listdev"}, L"-listdev", L"<absent>"},
      {{L"/data/x.cfg"}, L"/data/x.cfg", L"<absent>"}, // switches are never options
      {{L"x", L"-efuse"}, L"x", L"<absent>"},
  };
  for (const Case& c : cases) {
    const Parsed parsed(c.args);
    EXPECT_EQ(parsed.value(c.option), c.value) << "option " << std::string(c.option, c.option + wcslen(c.option));
  }
}

TEST(CmdHelper, KeepsKeysAsTypedAndSwitchesInOrder) {
  // The lone "/" is no switch, just as the lone "-" is no option. "-MAC" and "-mac" stay two keys,
  // and "-MAC" sorts first because 'M' comes before 'm'.
  const Parsed parsed({L"/b", L"-MAC", L"1", L"/a", L"-mac", L"2", L"/"});
  ASSERT_EQ(parsed.parser.options().size(), 2u);
  EXPECT_EQ(parsed.parser.options().begin()->first, L"-MAC");
  EXPECT_EQ(parsed.parser.switches(), (std::vector<std::wstring>{L"/b", L"/a"}));
  EXPECT_TRUE(parsed.parser.hasSwitch(L"/A"));
  EXPECT_FALSE(parsed.parser.hasOption(L"/a"));
}

// Lookups see the first of equal keys only; the argument list keeps every
// argument, the texts no lookup answers with included.
TEST(CmdHelper, ArgumentsKeepEveryArgumentInOrder) {
  using Argument = CmdHelper<wchar_t>::Argument;
  // Unlike the lookups, the list keeps both "-mac" entries and the bare words. An option followed
  // by another option has no value (nullopt), while an empty text taken as a value stays "".
  const Parsed parsed({L"-mac", L"1", L"-mac", L"2", L"/index", L"1", L"-MAC", L"-", L"x", L"-tag", L"-efuse", L""});
  EXPECT_EQ(parsed.parser.arguments(), (std::vector<Argument>{{L"-mac", L"1"},
                                                              {L"-mac", L"2"},
                                                              {L"/index", std::nullopt},
                                                              {L"1", std::nullopt},
                                                              {L"-MAC", L"-"},
                                                              {L"x", std::nullopt},
                                                              {L"-tag", std::nullopt},
                                                              {L"-efuse", L""}}));  // an empty text is a value
  EXPECT_TRUE(parsed.parser.sameName(L"-Index", L"-INDEX"));
  EXPECT_FALSE(parsed.parser.sameName(L"-index", L"--index"));
}

TEST(CmdHelper, CaseSensitiveLookupMatchesOnlyTheTypedCase) {
  Arguments arguments({L"-Listdev"});
  CmdHelper<wchar_t> parser(L'/', L'-', true);
  parser.parse(arguments.count(), arguments.vector());
  EXPECT_FALSE(parser.hasOption(L"-listdev"));
  EXPECT_TRUE(parser.hasOption(L"-Listdev"));
}

TEST(CmdHelper, CountBelowTwoStoresNothing) {
  // Counts of 0 and 1 leave the parser empty and return 0, while getArgCount still reports the
  // count given.
  for (const int count : {0, 1}) {
    Arguments arguments({L"-listdev"});
    CmdHelper<wchar_t> parser(L'/', L'-', false);
    EXPECT_EQ(parser.parse(count, arguments.vector()), 0);
    EXPECT_FALSE(parser.hasArguments());
    EXPECT_FALSE(parser.hasOption(L"-listdev"));
    EXPECT_EQ(parser.getArgCount(), count);
  }
}

// The second parse drops the options and switches of the first.
TEST(CmdHelper, SecondParseStartsEmpty) {
  Arguments first({L"-mac", L"1", L"/x"});
  Arguments second({L"-efuse"});
  CmdHelper<wchar_t> parser(L'/', L'-', false);
  parser.parse(first.count(), first.vector());
  parser.parse(second.count(), second.vector());
  EXPECT_FALSE(parser.hasOption(L"-mac"));
  EXPECT_FALSE(parser.hasSwitch(L"/x"));
  EXPECT_TRUE(parser.hasOption(L"-efuse"));
  EXPECT_TRUE(parser.hasArguments());
}

TEST(CmdHelper, WorksForNarrowCharactersToo) {
  std::string a = "prog", b = "-Index", c = "3";
  char* argv[] = {a.data(), b.data(), c.data(), nullptr};
  CmdHelper<char> parser('/', '-', false);
  parser.parse(3, argv);
  std::string value;
  // A found option returns 0 and writes its value; the lookup ignores case here too.
  EXPECT_EQ(parser.getOptionValue("-INDEX", value), 0);
  EXPECT_EQ(value, "3");
}

} // namespace
