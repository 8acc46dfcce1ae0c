/*
 * Tests BurnCommandLine's queries on a parser filled from a word list: which options burn, which
 * other commands appear, which burning option has an empty value, and which argument is the first
 * fault. Each case builds a Line, so every query sees the program name first and a vector that
 * ends in null.
 */
#include "BurnCommandLine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Parses the words the way Fuseforge's entry does.
class Line {
public:
  Line(std::initializer_list<const wchar_t*> words) {
    m_storage.emplace_back(L"fuseforge");
    m_storage.insert(m_storage.end(), words.begin(), words.end());
    for (std::wstring& word : m_storage) {
      // Every word is stored before any pointer is taken, so no later growth of the vector moves
      // the buffers that the pointers address.
      m_pointers.push_back(word.data());
    }
    m_pointers.push_back(nullptr);
    parser.parse(static_cast<int>(m_storage.size()), m_pointers.data());
  }
  // '/' leads switches and '-' leads options; false makes lookups ignore case, so -SSID and -ssid
  // are one option.
  BurnCommandLine::Parser parser{L'/', L'-', false};

private:
  std::vector<std::wstring> m_storage;
  std::vector<wchar_t*> m_pointers;
};

// Converts each wide character to a char, which is enough for the ASCII words of these tables.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(BurnCommandLine, NamesEachBurningCommandOnceWhereverItHasItsValue) {
  struct Case {
    std::initializer_list<const wchar_t*> words;
    std::vector<std::wstring> burns;
  };
  // Read from the cases: -mac burns only with a value, an empty one included, and -ssid burns with
  // a value or beside a -file option. -ledapp burns alone. A burn is named once, as typed where it
  // first burns, in order of appearance, and the '/' and '--' spellings never burn.
  const Case cases[] = {
      {{L"-mac", L"02:11:22:33:44:55"}, {L"-mac"}},
      {{L"-MAC"}, {}},
      {{L"-mac", L""}, {L"-mac"}},                           // an empty value was meant as one
      {{L"-ssid", L"-1"}, {L"-ssid"}},                       // so was a dash-led word that is no option
      {{L"-mac", L"--index", L"1"}, {L"-mac"}},
      {{L"-mac", L"-index", L"0"}, {}},                      // another option: the MAC is only shown
      {{L"-MAC", L"-mac", L"02:11:22:33:44:55"}, {L"-mac"}}, // the lookups would answer with the empty one
      {{L"-ssid", L"0x98062066"}, {L"-ssid"}},
      {{L"-ssid"}, {}},
      {{L"-ssid", L"-FILE", L"x.cfg"}, {L"-ssid"}},
      {{L"-file", L"x.cfg", L"-mac"}, {}},
      {{L"-Ledapp"}, {L"-Ledapp"}},
      {{L"-mac", L"-ssid", L"0x98062066"}, {L"-ssid"}},
      {{L"-ssid", L"1", L"-mac", L"2", L"-SSID", L"1", L"-ledapp"}, {L"-ssid", L"-mac", L"-ledapp"}},
      {{L"-ledapp", L"-file", L"x.cfg", L"-ssid"}, {L"-ledapp", L"-ssid"}},
      {{L"-ledexp", L"-ledsim", L"-efuse", L"-restart", L"-index", L"1", L"-tag", L"-"}, {}},
      {{L"/mac", L"02:11:22:33:44:55"}, {}},
      {{L"--mac", L"02:11:22:33:44:55"}, {}},
  };
  for (const Case& c : cases) {
    const Line line(c.words);
    EXPECT_EQ(BurnCommandLine::burningCommands(line.parser), c.burns) << narrow(*c.words.begin());
    EXPECT_EQ(BurnCommandLine::namesABurn(line.parser), !c.burns.empty()) << narrow(*c.words.begin());
  }
}

TEST(BurnCommandLine, NamesEachCommandThatDoesNotBurnOnce) {
  struct Case {
    std::initializer_list<const wchar_t*> words;
    std::vector<std::wstring> others;
  };
  // Read from the cases: a -mac or -ssid that does not burn is another command unless the same
  // option burns elsewhere. -restart, -efuse, -ledexp, -ledsim and -listdev are named once, as
  // first typed. -index, -tag, -confirm, -file, -h and -? are never named.
  const Case cases[] = {
      {{L"-mac", L"02:11:22:33:44:55"}, {}},
      {{L"-ledapp", L"-file", L"x.cfg", L"-mac"}, {L"-mac"}},
      {{L"-mac", L"-ssid", L"0x98062066"}, {L"-mac"}},
      {{L"-ssid", L"-file", L"x.cfg", L"-SSID"}, {}},  // the same burn
      {{L"-ledapp", L"-ssid"}, {L"-ssid"}},
      {{L"-ledapp", L"-ssid", L"-file", L"x.cfg"}, {}},  // two burns
      {{L"-Restart", L"-efuse", L"-ledexp", L"-LEDSIM", L"-listdev", L"-restart", L"-EFUSE"},
       {L"-Restart", L"-efuse", L"-ledexp", L"-LEDSIM", L"-listdev"}},
      {{L"-index", L"0", L"-tag", L"-", L"-confirm", L"-file", L"x.cfg", L"-h", L"-?"}, {}},
      {{L"/efuse", L"--restart", L"-mac", L"1"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BurnCommandLine::otherCommands(Line(c.words).parser), c.others) << narrow(*c.words.begin());
  }
}

TEST(BurnCommandLine, FindsAnEmptyValueOfABurningOption) {
  // The option comes back spelled as typed. An empty value of an option that does not burn, and a
  // burning option with no value at all, both give nullopt.
  EXPECT_EQ(BurnCommandLine::emptyBurnValue(Line{L"-index", L"0", L"-Ssid", L""}.parser), L"-Ssid");
  EXPECT_EQ(BurnCommandLine::emptyBurnValue(Line{L"-tag", L"", L"-mac", L"1"}.parser), std::nullopt);
  EXPECT_EQ(BurnCommandLine::emptyBurnValue(Line{L"-mac"}.parser), std::nullopt);
}

TEST(BurnCommandLine, FindsTheFirstArgumentThatIsNoKnownOptionOrRepeatsOne) {
  using Fault = BurnCommandLine::Fault;
  struct Case {
    std::initializer_list<const wchar_t*> words;
    std::optional<Fault> fault;
    const wchar_t* argument = L"";
  };
  // Read from the cases: repeating an option with the same value, or with no value against an
  // empty one, is no fault. A different value, or no value after a value, is Repeated. Prefixed
  // forms, joined values, bare words and a word after an option that takes none are Unknown, and
  // the first fault in line order wins.
  const Case cases[] = {
      {{L"-index", L"0", L"-mac", L"02:11:22:33:44:55", L"-tag", L"-", L"-restart"}, std::nullopt},
      {{L"-ledapp", L"-CONFIRM", L"-file", L"/data/x.cfg", L"-h", L"-?", L"-listdev"}, std::nullopt},
      {{L"-ssid", L"-ledexp", L"-ledsim", L"-efuse"}, std::nullopt},
      {{L"-index", L"1", L"-INDEX", L"1", L"-confirm", L"-Confirm"}, std::nullopt}, // the same value twice
      {{L"-tag", L"-Tag", L""}, std::nullopt},  // no value and an empty one say the same
      {{}, std::nullopt},
      {{L"-mac", L"1", L"--index", L"1"}, Fault::Unknown, L"--index"},
      {{L"-mac", L"1", L"-indx", L"1"}, Fault::Unknown, L"-indx"},
      {{L"-mac", L"1", L"/index", L"1"}, Fault::Unknown, L"/index"},
      {{L"-mac", L"1", L"-index=1"}, Fault::Unknown, L"-index=1"},
      {{L"-mac", L"1", L"-index:1"}, Fault::Unknown, L"-index:1"},
      {{L"-mac", L"1", L"66"}, Fault::Unknown, L"66"},
      {{L"-mac", L"1", L"-"}, Fault::Unknown, L"-"},
      {{L"-mac", L"1", L""}, Fault::Unknown, L""},
      {{L"extra", L"-mac", L"1"}, Fault::Unknown, L"extra"},
      {{L"-ledapp", L"yes"}, Fault::Unknown, L"yes"},  // a word no option takes
      {{L"-restart", L"1", L"-mac", L"1"}, Fault::Unknown, L"1"},
      {{L"-index", L"0", L"-mac", L"1", L"-INDEX", L"1"}, Fault::Repeated, L"-INDEX"},
      {{L"-mac", L"1", L"-MAC", L"2"}, Fault::Repeated, L"-MAC"},
      {{L"-mac", L"1", L"-mac"}, Fault::Repeated, L"-mac"},
      {{L"-ssid", L"-file", L"a", L"-File", L"b"}, Fault::Repeated, L"-File"},
      {{L"-mac", L"1", L"-indx", L"1", L"-MAC", L"2"}, Fault::Unknown, L"-indx"},  // the first fault in line order
  };
  for (const Case& c : cases) {
    const Line line(c.words);
    const std::optional<BurnCommandLine::Finding> finding = BurnCommandLine::firstFault(line.parser);
    SCOPED_TRACE(c.words.size() > 0 ? narrow(*(c.words.end() - 1)) : "no words");
    // ASSERT ends the case before c.fault is dereferenced when only one side has a value.
    ASSERT_EQ(finding.has_value(), c.fault.has_value());
    if (finding) {
      EXPECT_EQ(finding->fault, *c.fault);
      EXPECT_EQ(finding->argument, c.argument);
    }
  }
}

} // namespace
