// The "PHY Template" section of the controller configuration file: its keys,
// its value text and the one reader of it, the order of an import, and the
// two policies for a key that an export cannot write.
#include "PhyTemplateSection.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using qztest::TempDir;
using KeyWriteFailure = PhyTemplateSection::KeyWriteFailure;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(PhyTemplateSectionText, KeysAndValuesAsTheFileHoldsThem) {
  EXPECT_EQ(PhyTemplateSection::keyName(0x40), L"PHYExt40");
  EXPECT_EQ(PhyTemplateSection::keyName(0x4A), L"PHYExt4A");
  EXPECT_EQ(PhyTemplateSection::valueText(0x15), L"0x0015");
  EXPECT_EQ(PhyTemplateSection::valueText(0xFB95), L"0xFB95");
}

// Values are read as the C runtime's wcstoul reads base 16, the way every
// reader of the file has read them: a prefix of digits, blanks before it.
TEST(PhyTemplateSectionText, ValuesAreReadAsWcstoulReadsThem) {
  struct Case {
    const wchar_t* text;
    uint32_t value;
  } cases[] = {
      {L"0xFB95", 0xFB95},     {L"fb95", 0xFB95},   {L" 0x1234", 0x1234},    {L"\t0X1234", 0x1234},
      {L"0x0010 trailing", 0x10}, {L"0x1g", 1},     {L"", 0},                {L"zz", 0},
      {L"+15", 0x15},          {L"-5", 0xFFFFFFFB}, {L"0x123456789", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhyTemplateSection::parseValue(c.text), c.value) << narrow(c.text);
  }
}

TEST(PhyTemplateSectionFile, ImportGivesEveryRegisterAMissingKeyAsZero) {
  TempDir dir;
  qztest::writeBytes(dir.path() / "t.cfg", "[phy template]\nPHYExt51=0xFB95\nphyext40=\" 0x0003\"\nPHYExt99=0x1\n");
  PhyRegisterMap map = {{0x99, 7}};
  ASSERT_TRUE(PhyTemplateSection::importFrom(dir.file("t.cfg"), map));
  const PhyRegisterMap expected = {{0x40, 3}, {0x41, 0}, {0x42, 0}, {0x43, 0}, {0x44, 0}, {0x45, 0},
                                   {0x46, 0}, {0x47, 0}, {0x4A, 0}, {0x51, 0xFB95}, {0x57, 0}};
  EXPECT_EQ(map, expected);

  map = {{0x99, 7}};
  EXPECT_FALSE(PhyTemplateSection::importFrom(dir.file("missing.cfg"), map));
  EXPECT_EQ(map, (PhyRegisterMap{{0x99, 7}}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.cfg"));
}

TEST(PhyTemplateSectionFile, ExportWritesInRegisterOrderAndKeepsTheRestOfTheFile) {
  TempDir dir;
  qztest::writeBytes(dir.path() / "e.cfg", "[LED]\nS0-A00B=0xE000\n[PHY Template]\nPHYExt51=0x0000\n");
  const PhyRegisterMap map = {{0x57, 0xE000}, {0x40, 0x1}, {0x51, 0xFB95}, {0x4A, 0x80}};
  ASSERT_EQ(PhyTemplateSection::exportTo(dir.file("e.cfg"), map, KeyWriteFailure::Fails), 0);
  std::string text = qztest::readBytes(dir.path() / "e.cfg");
  std::erase(text, '\r');
  EXPECT_EQ(text,
            "[LED]\nS0-A00B=0xE000\n[PHY Template]\nPHYExt51=0xFB95\nPHYExt40=0x0001\nPHYExt4A=0x0080\n"
            "PHYExt57=0xE000\n");
}

// The library's export leaves out a key it cannot write; the calibration
// dialog's fails, rather than report a file that holds another template.
TEST(PhyTemplateSectionFile, AKeyThatCannotBeWrittenFailsOnlyWhenAskedTo) {
  TempDir dir;
  const PhyRegisterMap map = {{0x40, 0x1}};
  std::filesystem::create_directories(dir.path() / "a-folder.cfg");  // exists, but takes no key
  EXPECT_EQ(PhyTemplateSection::exportTo(dir.file("a-folder.cfg"), map, KeyWriteFailure::Ignored), 0);
  EXPECT_EQ(PhyTemplateSection::exportTo(dir.file("a-folder.cfg"), map, KeyWriteFailure::Fails), -1);
  for (const KeyWriteFailure policy : {KeyWriteFailure::Ignored, KeyWriteFailure::Fails}) {
    EXPECT_EQ(PhyTemplateSection::exportTo(dir.file("no-folder/x.cfg"), map, policy), -2);
  }
}

} // namespace
