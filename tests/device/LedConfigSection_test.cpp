// The "LED" section of the controller configuration file: its keys and value
// text, the one reader of its values, the two callers' policies for missing
// keys, and files that give a value twice (on Windows through its own profile
// functions).
#include "LedConfigSection.h"
#include "IniHelper_Win.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qztest::TempDir;
using qztest::writeBytes;

using Status = LedConfigSection::Status;
using EmptyKey = LedConfigSection::EmptyKey;

// Copies each wide character into a char, which keeps ASCII text such as key names and value text
// unchanged.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The 15 keys Fuseforge reads, value n being 0x100 + n.
std::string powerStateKeys() {
  std::string text;
  // Writes one line for each power-state key in key order, so key i holds 0x100 + i.
  for (int i = 0; i < LedConfigSection::POWER_STATE_KEYS; ++i) {
    text += narrow(LedConfigSection::keyName(i)) + "=" + narrow(LedConfigSection::valueText(0x100u + i)) + "\n";
  }
  return text;
}

// Key index 7 is S3-A00D and 14 is S5-A00F; 19 is a Disable key beyond the power-state ones.
// Values are written as 0x plus four uppercase hex digits.
TEST(LedConfigSectionText, KeysAndValuesAsTheFileHoldsThem) {
  EXPECT_EQ(LedConfigSection::keyName(0), L"S0-A00B");
  EXPECT_EQ(LedConfigSection::keyName(7), L"S3-A00D");
  EXPECT_EQ(LedConfigSection::keyName(14), L"S5-A00F");
  EXPECT_EQ(LedConfigSection::keyName(19), L"Disable-A00F");
  EXPECT_EQ(LedConfigSection::valueText(6), L"0x0006");
  EXPECT_EQ(LedConfigSection::valueText(0xE000), L"0xE000");
}

// Accepted text is hex digits with optional surrounding whitespace, a leading '+' and a 0x or 0X
// prefix, and at most 0xFFFF (leading zeros allowed). A rejected text must leave the output at
// 0xDEAD.
TEST(LedConfigSectionText, OnlySixteenBitHexadecimalNumbersAreValues) {
  struct Case {
    const wchar_t* text;
    bool accepted;
    uint32_t value;
  } cases[] = {
      {L"0xFFFF", true, 0xFFFF}, {L" 0X1f\t", true, 0x1F},    {L"e000", true, 0xE000}, {L"0x0", true, 0},
      {L"+1", true, 1},          {L"0x00000001", true, 1},    {L"", false, 0},         {L"  ", false, 0},
      {L"0x", false, 0},         {L"0x10000", false, 0},      {L"FFFF0", false, 0},    {L"-1", false, 0},
      {L"1 2", false, 0},        {L"0x12G4", false, 0},       {L"0x0x1", false, 0},    {L"\uFF11", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(LedConfigSection::parseValue(c.text, value), c.accepted) << narrow(c.text);
    EXPECT_EQ(value, c.accepted ? c.value : 0xDEADu) << narrow(c.text);
  }
}

class LedConfigSectionFile : public ::testing::Test {
protected:
  // Writes the content to a file, opens it through IniHelper_Win, and reads the first keys keys
  // into the fixture's config.
  LedConfigSection::Outcome read(const std::string& content, int keys, EmptyKey empty) {
    writeBytes(m_dir.path() / "led.cfg", content);
    IniHelper_Win ini;
    EXPECT_EQ(ini.open(m_dir.file("led.cfg").c_str(), false), 0);
    return LedConfigSection::read(ini, keys, empty, config);
  }
  TempDir m_dir;
  LedConfig config;
};

// Fuseforge refuses a file without one of its keys; Netvise reads such a key as 0.
TEST_F(LedConfigSectionFile, EachCallerCountsAMissingKeyItsOwnWay) {
  // key is the name the outcome should report: the first missing key, for example S0-A00C at index
  // 1 when only S0-A00B is given.
  struct Case {
    const char* name;
    std::string content;
    EmptyKey empty;
    Status status;
    const wchar_t* key;
  } cases[] = {
      {"all there", "[LED]\n" + powerStateKeys(), EmptyKey::Refused, Status::Read, L""},
      {"a key missing", "[LED]\nS0-A00B=0x1\n", EmptyKey::Refused, Status::KeyEmpty, L"S0-A00C"},
      {"a key missing, read as 0", "[LED]\nS0-A00B=0x1\n", EmptyKey::ReadsAsZero, Status::Read, L""},
      {"an empty value", "[LED]\nS0-A00B=\n", EmptyKey::Refused, Status::KeyEmpty, L"S0-A00B"},
      {"no section", "[Device]\nBus=0x03\n", EmptyKey::ReadsAsZero, Status::NoSection, L""},
      {"not a number", "[LED]\nS0-A00B=0x1\nS0-A00C=zz\n", EmptyKey::ReadsAsZero, Status::ValueInvalid, L"S0-A00C"},
      {"above 16 bits", "[led]\ns0-a00b=0x10000\n", EmptyKey::ReadsAsZero, Status::ValueTooWide, L"S0-A00B"},
      {"above 64 bits", "[LED]\nS0-A00B=+0x123456789ABCDEF01\n", EmptyKey::Refused, Status::ValueTooWide, L"S0-A00B"},
      {"a sign", "[LED]\nS0-A00B=-1\n", EmptyKey::Refused, Status::ValueInvalid, L"S0-A00B"},
      {"a prefix alone", "[LED]\nS0-A00B=0x\n", EmptyKey::Refused, Status::ValueInvalid, L"S0-A00B"},
      {"a digit where the prefix's 0 goes", "[LED]\nS0-A00B=8x0BBB\n", EmptyKey::Refused, Status::ValueInvalid,
       L"S0-A00B"},
      {"a fullwidth digit", "[LED]\nS0-A00B=\xEF\xBC\x91\n", EmptyKey::Refused, Status::ValueInvalid, L"S0-A00B"},
  };
  // config is reset for each case so values from one case cannot carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config = LedConfig{};
    const LedConfigSection::Outcome outcome = read(c.content, LedConfigSection::POWER_STATE_KEYS, c.empty);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.name, c.key);
  }
  config = LedConfig{};
  // A missing Disable key reads as 0 here: Disable-A00B gives 7, and the absent Disable-A00C gives
  // 0. at(LED_POWER_S5, 4) is key 14, so it holds 0x100 + 14 = 0x10E.
  ASSERT_EQ(read("[LED]\n" + powerStateKeys() + "Disable-A00B=0x7\n", LedConfigSection::ALL_KEYS,
                 EmptyKey::ReadsAsZero).status,
            Status::Read);
  EXPECT_EQ(config.at(LED_POWER_S0, 0), 0x100u);
  EXPECT_EQ(config.at(LED_POWER_S5, 4), 0x10Eu);
  EXPECT_EQ(config.at(LED_POWER_DISABLE, 0), 7u);
  EXPECT_EQ(config.at(LED_POWER_DISABLE, 1), 0u);
}

// The profile functions give the first of two equal keys; a user who added a
// corrected line meant the second. Only the keys a caller reads count.
TEST_F(LedConfigSectionFile, AFileThatGivesAValueTwiceIsRefusedBeforeAnyValueIsRead) {
  // The lower-case "[led]" and " s5-a00f " show that section and key names match without regard to
  // case or spaces. The repeat is reported under the key's canonical spelling, and a repeated
  // section as "[LED]".
  struct Case {
    const char* name;
    std::string content;
    int keys;
    Status status;
    const wchar_t* repeated;
  } cases[] = {
      {"a corrected line after the others", "[LED]\n" + powerStateKeys() + "S0-A00B=0x0BBB\n",
       LedConfigSection::POWER_STATE_KEYS, Status::NameRepeated, L"S0-A00B"},
      {"another spelling of the key", "[LED]\n" + powerStateKeys() + " s5-a00f = 0x0BBB\n",
       LedConfigSection::POWER_STATE_KEYS, Status::NameRepeated, L"S5-A00F"},
      {"an empty second value", "[LED]\n" + powerStateKeys() + "S3-A00C=\n", LedConfigSection::POWER_STATE_KEYS,
       Status::NameRepeated, L"S3-A00C"},
      {"the section given again", "[LED]\n" + powerStateKeys() + "[Device]\nBus=1\n[led]\nS0-A00B=0x0BBB\n",
       LedConfigSection::POWER_STATE_KEYS, Status::NameRepeated, L"[LED]"},
      {"a Disable key, read", "[LED]\n" + powerStateKeys() + "Disable-A00B=1\nDisable-A00B=2\n",
       LedConfigSection::ALL_KEYS, Status::NameRepeated, L"Disable-A00B"},
      {"a Disable key, not read", "[LED]\n" + powerStateKeys() + "Disable-A00B=1\nDisable-A00B=2\n",
       LedConfigSection::POWER_STATE_KEYS, Status::Read, L""},
      {"a key of another section", "[LED]\n" + powerStateKeys() + "[Other]\nS0-A00B=1\nS0-A00B=2\n",
       LedConfigSection::POWER_STATE_KEYS, Status::Read, L""},
      {"another key twice", "[LED]\n" + powerStateKeys() + "Note=1\nNote=2\n", LedConfigSection::POWER_STATE_KEYS,
       Status::Read, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config = LedConfig{};
    const LedConfigSection::Outcome outcome = read(c.content, c.keys, EmptyKey::Refused);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.name, c.repeated);
    // The repeat check runs before any value is read, so values[0] stays at its reset 0.
    if (c.status == Status::NameRepeated) {
      EXPECT_EQ(config.values[0], 0u) << "nothing read";
    }
  }
}

TEST_F(LedConfigSectionFile, WritesTheKeysInOrderAndReadsThemBack) {
  // The existing S3-A00B line must be updated in place, and the section before [LED] kept first.
  writeBytes(m_dir.path() / "w.cfg", "[PHY Template]\nPHYExt40=0x1234\n[LED]\nS3-A00B=0x9999\n");
  IniHelper_Win ini;
  ASSERT_EQ(ini.open(m_dir.file("w.cfg").c_str(), false), 0);
  LedConfig written;
  // Value i is 0x100 * i + 6, so key 5 (S3-A00B) is written as 0x0506.
  for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
    written.values[i] = 0x100u * static_cast<uint32_t>(i) + 6;
  }
  ASSERT_EQ(LedConfigSection::write(ini, LedConfigSection::POWER_STATE_KEYS, written), 0);
  LedConfig back;
  // Only the power-state keys were written. Reading all keys with ReadsAsZero must therefore give
  // 0 for every Disable key.
  ASSERT_EQ(LedConfigSection::read(ini, LedConfigSection::ALL_KEYS, EmptyKey::ReadsAsZero, back).status, Status::Read);
  for (int i = 0; i < LedConfigSection::ALL_KEYS; ++i) {
    EXPECT_EQ(back.values[i], i < LedConfigSection::POWER_STATE_KEYS ? written.values[i] : 0u) << i;
  }
  std::string text = qztest::readBytes(m_dir.path() / "w.cfg");
  // Carriage returns are removed so the expectations hold whether or not lines end in CRLF.
  std::erase(text, '\r');
  EXPECT_EQ(text.find("[PHY Template]\nPHYExt40=0x1234\n[LED]\nS3-A00B=0x0506\n"), 0u) << text;
  EXPECT_LT(text.find("S0-A00B=0x0006"), text.find("S5-A00F=0x0E06")) << text;
  EXPECT_EQ(text.find("Disable"), std::string::npos) << text;
}

} // namespace
