// The shapes the file-shaped fuzz targets build from choices: a short input
// must already make a whole, plain file (else the search spends its time
// building one), and the first byte alone tells choices from a file.
#include "DeviceListShape.h"
#include "FuzzChoices.h"
#include "IniShape.h"
#include "ReferenceDeviceList.h"
#include "ReferenceIni.h"

#include <gtest/gtest.h>

namespace {

using qzfuzz::FuzzChoices;

TEST(FuzzShapes, OnlyAControlCharacterOtherThanALineBlankStartsChoices) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},         {std::string(1, '\0'), true}, {"\x01[LED]", true}, {"\x1F", true},
      {"\t[LED]", false},  {"\n", false},                {"\r\n", false},     {"[LED]", false},
      {"\xEF\xBB\xBF", false}, {"\xFF\xFE", false},      {"{", false},        {" ", false},
  };
  for (const auto& [input, shaped] : cases) {
    EXPECT_EQ(qzfuzz::shapedInput(input), shaped) << '"' << input << '"';
  }
}

TEST(FuzzShapes, ChoicesRunningOutGiveTheFirstChoice) {
  FuzzChoices choices("\x07\x05");
  EXPECT_EQ(choices.pick(4), 3u);
  EXPECT_EQ(choices.pick(256), 5u);
  EXPECT_EQ(choices.pick(4), 0u);
  EXPECT_FALSE(choices.chance(2));
  EXPECT_EQ(choices.number(8), 0u);
  EXPECT_EQ(choices.bytes(8), "");
}

TEST(FuzzShapes, NoChoicesMakeAWholePlainIniFile) {
  const qzfuzz::IniShape shape{{{"LED", {"S0-A00B", "S0-A00C"}}, {"eFuse", {"SubsystemID"}}}, {}};
  FuzzChoices none("");
  EXPECT_EQ(shape.file(none), "[LED]\nS0-A00B=0x0\nS0-A00C=0x0\n[eFuse]\nSubsystemID=0x0\n");
}

// After a count of no changes the next bytes choose the first value; the
// last byte chooses the file's end.
TEST(FuzzShapes, AFewChoicesChangeTheFirstValueOrTheEndAndKeepTheFileWhole) {
  const qzfuzz::IniShape words{{{"TAB", {"tab1", "tab2"}}}, {"eFUSE"}};
  const qzfuzz::IniShape numbers{{{"LED", {"S0-A00B", "S0-A00C"}}}, {}};
  const std::pair<const qzfuzz::IniShape*, std::string> cases[][2] = {
      // a word, not an odd one (the only word takes no choice), in quotes with a
      // blank before the end
      {{&words, std::string("\x00\x00\x00\x03\x00", 5)}, {nullptr, "[TAB]\ntab1=\"eFUSE \"\ntab2=eFUSE\n"}},
      // a range end, the first, with a minus sign
      {{&numbers, std::string("\x00\x01\x00\x01\x00", 5)}, {nullptr, "[LED]\nS0-A00B=-0xFFFF\nS0-A00C=0x0\n"}},
      // no line end after the last line
      {{&numbers, std::string("\x01", 1)}, {nullptr, "[LED]\nS0-A00B=0x0\nS0-A00C=0x0"}},
  };
  for (const auto& [input, expected] : cases) {
    FuzzChoices choices(input.second);  // a view: the bytes must outlive it
    EXPECT_EQ(input.first->file(choices), expected.second);
  }
}

// Whatever the number of keys, each layout is a few bytes away: a count of
// changes, then what (a key's, a section's, the file's), where and how.
TEST(FuzzShapes, AFewChoicesReachEveryLayout) {
  qzfuzz::IniShape::Section many{"PHY Template", {}};
  for (int k = 0; k < 12; ++k) {
    many.keys.push_back("K" + std::to_string(k));
  }
  const qzfuzz::IniShape shape{{many, {"LED", {"S0-A00B"}}}, {}};
  std::string plainKeys;
  for (int k = 0; k < 12; ++k) {
    plainKeys += "K" + std::to_string(k) + "=0x0\n";
  }
  const auto plainWith = [&](int key, const std::string& lines) {
    std::string keys = plainKeys;
    const std::string line = "K" + std::to_string(key) + "=0x0\n";
    keys.replace(keys.find(line), line.size(), lines);
    return "[PHY Template]\n" + keys + "[LED]\nS0-A00B=0x0\n";
  };
  const std::pair<std::string, std::string> cases[] = {
      // one change: the 11th key given twice, the second time as 0x5
      {std::string("\x01\x00\x0B\x00\x05\x00", 6), plainWith(11, "K11=0x0\nK11=0x5\n")},
      {std::string("\x01\x01\x0B\x00", 4), plainWith(11, "")},                   // left out
      {std::string("\x01\x02\x0B\x00", 4), plainWith(11, ";K11=0x0\n")},         // commented
      {std::string("\x01\x03\x0B\x00", 4), plainWith(11, "K11\n")},              // a bare name
      {std::string("\x01\x04\x0B\x00\x05\x00", 6), plainWith(11, "K11=0x5\n")},  // its value
      {std::string("\x01\x08\x01\x00\x05\x00", 6), "[PHY Template]\n" + plainKeys + "[LED]\nS0-A00B=0x0\n[LED]\nS0-A00B=0x5\n"},
      {std::string("\x01\x09\x00\x00", 4), "[LED]\nS0-A00B=0x0\n"},              // a section left out
      {std::string("\x01\x0A\x00\x03\x00", 5), plainKeys + "[LED]\nS0-A00B=0x0\n"},  // no header
  };
  for (const auto& [input, expected] : cases) {
    FuzzChoices choices(input);
    EXPECT_EQ(shape.file(choices), expected) << testing::PrintToString(input);
  }
}

// Each field of the plain entry holds what a new entry does not: a reader
// that drops a field fails on the plainest list.
TEST(FuzzShapes, NoChoicesMakeAListOfOneWholeEntryThatLoads) {
  FuzzChoices none("");
  const std::string list = qzfuzz::shapedDeviceList(none);
  std::string why;
  const auto devices = qzfuzz::referenceDeviceList(list, why);
  ASSERT_TRUE(devices.has_value()) << why << "\n" << list;
  ASSERT_EQ(devices->size(), 1u) << list;
  const qzfuzz::ReferenceDevice& entry = devices->front();
  const qzfuzz::ReferenceDevice fresh;
  EXPECT_NE(entry.instanceId, fresh.instanceId) << list;
  EXPECT_NE(entry.enumerator, fresh.enumerator) << list;
  EXPECT_EQ(entry.hardwareIds.size(), 2u) << list;
  EXPECT_NE(entry.description, fresh.description) << list;
  EXPECT_NE(entry.friendlyName, fresh.friendlyName) << list;
  EXPECT_NE(entry.location, fresh.location) << list;
  EXPECT_NE(entry.driverVersion, fresh.driverVersion) << list;
  EXPECT_NE(entry.className, fresh.className) << list;
  EXPECT_NE(entry.position, fresh.position) << list;
  EXPECT_NE(entry.problemCode, fresh.problemCode) << list;
  EXPECT_NE(entry.enabled, fresh.enabled) << list;
}

// The last field's layout is as near as the first's: one entry, one change,
// what, the field, how.
TEST(FuzzShapes, AFewChoicesReachTheLastFieldOfAnEntry) {
  const auto fieldsNamed = [](const std::string& list) {
    size_t count = 0;
    for (size_t at = list.find("\"enabled\""); at != std::string::npos; at = list.find("\"enabled\"", at + 1)) {
      ++count;
    }
    return count;
  };
  const struct {
    std::string input;
    size_t given;
    bool loads;
    bool enabled;
  } cases[] = {
      {std::string("\x00\x01\x00\x0A", 4), 0, true, true},       // left out: a new entry's value
      {std::string("\x00\x01\x01\x0A", 4), 2, false, false},     // given twice
      {std::string("\x00\x01\x03\x0A\x01", 5), 1, true, true},  // its value chosen here
  };
  for (const auto& c : cases) {
    FuzzChoices choices(c.input);
    const std::string list = qzfuzz::shapedDeviceList(choices);
    EXPECT_EQ(fieldsNamed(list), c.given) << list;
    std::string why;
    const auto devices = qzfuzz::referenceDeviceList(list, why);
    ASSERT_EQ(devices.has_value(), c.loads) << list;
    if (devices) {
      EXPECT_EQ(devices->front().enabled, c.enabled) << list;
    }
  }
}

// The plain reading of a device list refuses exactly what is out of range or
// ambiguous, and takes a text of another shape as no number.
TEST(FuzzShapes, ReferenceDeviceListRefusesWhatIsOutOfRange) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"devices": []})", true},
      {R"({"devices": [{"position": 2147483647, "problemCode": 4294967295}]})", true},
      {R"({"devices": [{"position": 2147483648}]})", false},
      {R"({"devices": [{"problemCode": 4294967296}]})", false},
      {R"({"devices": [{"position": -1}]})", false},
      {R"({"devices": [{"position": 1.0}]})", false},
      {R"({"devices": [{"position": "0x7FFFFFFF"}]})", true},
      {R"({"devices": [{"position": "0x80000000"}]})", false},
      {R"({"devices": [{"position": "-0"}]})", false},
      {R"({"devices": [{"position": "0x"}]})", true},
      {R"({"devices": [{"position": " 1"}]})", true},
      {R"({"devices": [{"position": "00000000000000000000001"}]})", true},
      {R"({"devices": [{"position": 1, "position": 2}]})", false},
      {R"({"devices": [], "devices": []})", false},
      {R"({"other": []})", false},
      {R"([])", false},
      {R"({"devices": [)", false},
      {R"({"devices": [7, null, "x"]})", true},
  };
  for (const auto& [text, valid] : cases) {
    std::string why;
    EXPECT_EQ(qzfuzz::referenceDeviceList(text, why).has_value(), valid) << text;
  }
}

// The plain reading of a UTF-16 file takes its text only when it is whole:
// after a mark of either order, paired surrogates, no zero unit, no odd byte.
TEST(FuzzShapes, ReferenceUtf16ReadsOnlyWholeText) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {std::string("\xFF\xFE[\0a\0]\0", 8), "[a]"},
      {std::string("\xFE\xFF\0=\0\xE9", 6), "=\xC3\xA9"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {std::string("\xFF\xFE\x3D\xD8", 4), std::nullopt},         // a high surrogate alone
      {std::string("\xFF\xFE\x00\xDE", 4), std::nullopt},         // a low surrogate alone
      {std::string("\xFF\xFEx\0\0\0", 6), std::nullopt},          // a NUL
      {std::string("\xFF\xFEx\0y", 5), std::nullopt},              // an odd byte
      {std::string("[\0a\0]\0", 6), std::nullopt},                 // no mark
      {"\xEF\xBB\xBF[a]", std::nullopt},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(qzfuzz::referenceUtf16AsUtf8(bytes), text) << testing::PrintToString(bytes);
  }
}

} // namespace
