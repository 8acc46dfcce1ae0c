// The INI helper: opening and creating files, strings of any length through
// the growing read buffer, integers, writes and their failures.
#include "IniHelper_Win.h"
#include "../common/Platform.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qztest::readBytes;
using qztest::TempDir;
using qztest::writeBytes;

// With create set, a missing file is made empty, the helper opens it and getFilePath gives back
// the same path.
TEST(IniHelperOpen, CreatesAMissingFileOnRequest) {
  if (qztest::underWine()) {
    GTEST_SKIP() << "Wine's profile functions make no file for an empty section without key and value; Windows' do";
  }
  TempDir dir;
  IniHelper_Win ini;
  EXPECT_FALSE(ini.isOpen());
  EXPECT_EQ(ini.open(dir.file("qz6295.cfg").c_str(), true), 0);
  EXPECT_TRUE(ini.isOpen());
  EXPECT_EQ(ini.getFilePath(), dir.file("qz6295.cfg"));
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "qz6295.cfg"));
  EXPECT_EQ(readBytes(dir.path() / "qz6295.cfg"), "");
}

// A failed open after a successful one leaves the helper closed with an empty path, not still on
// a.ini, and creates nothing.
TEST(IniHelperOpen, MissingFileWithoutCreateFailsAndLeavesItClosed) {
  TempDir dir;
  writeBytes(dir.path() / "a.ini", "[a]\nk=1\n");
  IniHelper_Win ini;
  ASSERT_EQ(ini.open(dir.file("a.ini").c_str(), false), 0);
  EXPECT_EQ(ini.open(dir.file("missing.ini").c_str(), false), -1);
  EXPECT_FALSE(ini.isOpen());
  EXPECT_EQ(ini.getFilePath(), L"");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.ini"));
}

// A folder that does not exist makes creation fail, which is reported as -2 rather than the -1 of
// a missing file.
TEST(IniHelperOpen, FileThatCannotBeCreatedGivesMinusTwo) {
  TempDir dir;
  IniHelper_Win ini;
  EXPECT_EQ(ini.open(dir.file("no-folder/qz6295.cfg").c_str(), true), -2);
  EXPECT_FALSE(ini.isOpen());
}

TEST(IniHelperOpen, CloseForgetsThePathAndKeepsTheFile) {
  TempDir dir;
  writeBytes(dir.path() / "a.ini", "[a]\nk=1\n");
  IniHelper_Win ini;
  ASSERT_EQ(ini.open(dir.file("a.ini").c_str(), false), 0);
  ini.close();
  EXPECT_FALSE(ini.isOpen());
  EXPECT_EQ(readBytes(dir.path() / "a.ini"), "[a]\nk=1\n");
}

// Each use rewrites t.ini and reopens the same helper without create, so a loop can run many
// contents through one instance.
class IniHelperFile : public ::testing::Test {
protected:
  void use(const std::string& content) {
    writeBytes(m_dir.path() / "t.ini", content);
    ASSERT_EQ(m_ini.open(m_dir.file("t.ini").c_str(), false), 0);
  }
  TempDir m_dir;
  IniHelper_Win m_ini;
};

// Each length is preceded by "stale" in value, so even length 0 checks that the old text is
// overwritten; 5000 needs doubling from 256 up to 8192 characters.
TEST_F(IniHelperFile, ReadsValuesOfEveryLengthWhole) {
  // 255 characters fill the first 256-character buffer exactly, which counts as
  // cut; longer values need one or more doublings.
  for (size_t length : {0u, 1u, 254u, 255u, 256u, 511u, 512u, 1023u, 5000u}) {
    const std::string text(length, 'v');
    use("[s]\nk=" + text + "\n");
    std::wstring value = L"stale";
    EXPECT_EQ(m_ini.readString(L"s", L"k", value), 0);
    EXPECT_EQ(value, std::wstring(length, L'v')) << "length " << length;
  }
}

// A null section asks for the list of section names and a null key for the key names of a section;
// at 300 characters the first name is longer than the first 256-character buffer.
TEST_F(IniHelperFile, ListsOfNamesGiveTheFirstNameWhole) {
  const std::string longName(300, 'n');
  use("[" + longName + "]\n" + longName + "=1\nsecond=2\n[other]\n");
  std::wstring value;
  EXPECT_EQ(m_ini.readString(nullptr, nullptr, value), 0);
  EXPECT_EQ(value, std::wstring(300, L'n'));
  EXPECT_EQ(m_ini.readString(std::wstring(300, L'n').c_str(), nullptr, value), 0);
  EXPECT_EQ(value, std::wstring(300, L'n'));
}

// A missing key reads as an empty string and 0 with status 0, and readInt takes "0x10" as 16.
TEST_F(IniHelperFile, MissingDataReadsAsEmptyAndZero) {
  use("[TAB]\ntab1=eFuse\nnum=42\nhex=0x10\n");
  std::wstring value = L"stale";
  EXPECT_EQ(m_ini.readString(L"TAB", L"tab9", value), 0);
  EXPECT_EQ(value, L"");
  UINT number = 7;
  EXPECT_EQ(m_ini.readInt(L"TAB", L"missing", &number), 0);
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(m_ini.readInt(L"tab", L"NUM", &number), 0);
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(m_ini.readInt(L"TAB", L"hex", &number), 0);
  EXPECT_EQ(number, 16u);
  // Names without regard to case; the value exactly as written.
  EXPECT_EQ(m_ini.readString(L"tab", L"TAB1", value), 0);
  EXPECT_EQ(value, L"eFuse");
}

// The profile functions end a value at a NUL character and read on: what
// they give of such a file may be a part of its text, never to be burned.
// A comment line of n semicolons in UTF-16, each code unit with a zero high byte.
std::string utf16Filler(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    // ";\0" is the UTF-16 code unit for a semicolon; 100001 of them make over 200000 bytes, far
    // past any first read.
    text += std::string(";\0", 2);
  }
  return text + std::string("\n\0", 2);
}

// UTF-16 text without the byte-order mark, little-endian or big-endian.
std::string utf16WithoutMark(const std::string& text, bool bigEndian) {
  // Each ASCII byte becomes a two-byte code unit, "[" giving "[\0", or "\0[" when bigEndian.
  std::string bytes;
  for (const char c : text) {
    bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return bytes;
}

// Every case runs through both readString and readSectionNames, which must agree on status and on
// lastFault.
TEST_F(IniHelperFile, AFileHoldingANulCharacterFailsEveryReadAndSaysWhy) {
  using Fault = IniHelper_Win::Fault;
  // The explicit length keeps the NULs: two mark bytes plus the 18 characters of "[e]\n" and
  // "SubsystemID=5\n" at two bytes each make 38.
  const std::string utf16 = std::string("\xFF\xFE[\0" "e\0]\0\n\0S\0u\0" "b\0s\0y\0s\0t\0" "e\0m\0I\0" "D\0=\0" "5\0\n\0", 38);
  const struct {
    const char* name;
    std::string content;
    int expected;
    std::wstring value;  // as the profile functions give it
    Fault fault;
  } cases[] = {
      {"NUL in the value", std::string("[eFuse]\nSubsystemID=0x98062\0" "66\n", 31), -1, L"0x98062", Fault::NulCharacter},
      {"NUL in another line", std::string("[eFuse]\nSubsystemID=0x98062066\n;\0\n", 34), -1, L"0x98062066",
       Fault::NulCharacter},
      {"a letter instead", "[eFuse]\nSubsystemID=0x98062x66\n", 0, L"0x98062x66", Fault::None},
      {"UTF-16 text", utf16, 0, L"5", Fault::None},
      {"UTF-16 text with a NUL", std::string("\xFF\xFE[\0" "e\0]\0\n\0S\0u\0" "b\0s\0y\0s\0t\0" "e\0m\0I\0" "D\0=\0" "5\0\0\0" "6\0\n\0", 42), -1, L"5",
       Fault::NulCharacter},
      {"NUL far into a long file", std::string("[eFuse]\nSubsystemID=0x98062066\n") + std::string(200000, ';') + '\0' + "\n",
       -1, L"0x98062066", Fault::NulCharacter},
      {"UTF-16 NUL far into a long file", utf16 + utf16Filler(100001) + std::string("\0\0\n\0", 4), -1, L"5",
       Fault::NulCharacter},
      {"UTF-16 long file without a NUL", utf16 + utf16Filler(100001), 0, L"5", Fault::None},
      // Without the mark the profile functions read 8-bit text: "[" and a NUL.
      {"UTF-16 without a mark", utf16WithoutMark("[eFuse]\nSubsystemID=5\n", false), -1, L"", Fault::Utf16WithoutMark},
      {"big-endian UTF-16 without a mark", utf16WithoutMark("[eFuse]\nSubsystemID=5\n", true), -1, L"",
       Fault::Utf16WithoutMark},
      {"UTF-16 without a mark, a long file", utf16WithoutMark("[eFuse]\nSubsystemID=5\n", false) + utf16Filler(100001),
       -1, L"", Fault::Utf16WithoutMark},
      // A stray byte at the end makes no text of code units.
      {"UTF-16 without a mark and one byte more", utf16WithoutMark("[eFuse]\nSubsystemID=5\n", false) + "\n", -1, L"",
       Fault::NulCharacter},
      {"NUL bytes in pairs", std::string("[eFuse]\nSubsystemID=0x98062066\n\0\0\0\0", 36), -1, L"0x98062066",
       Fault::NulCharacter},
  };
  for (const auto& c : cases) {
    use(c.content);
    std::wstring value = L"stale";
    // Only the files that begin with the mark byte 0xFF use the short section name "e".
    const wchar_t* section = c.content[0] == '\xFF' ? L"e" : L"eFuse";
    EXPECT_EQ(m_ini.readString(section, L"SubsystemID", value), c.expected) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(m_ini.lastFault(), c.fault) << c.name;
    std::vector<std::wstring> names;
    EXPECT_EQ(m_ini.readSectionNames(names), c.expected) << c.name;
    EXPECT_EQ(m_ini.lastFault(), c.fault) << c.name;
  }
}

// Names as the profile functions list them: every section in file order, a
// name given twice listed twice, the keys of the first section of a name.
TEST_F(IniHelperFile, ListsEverySectionAndTheKeysOfTheFirstOfAName) {
  const std::string longName(300, 'n');
  // " subsystemid = 2" is listed as "subsystemid" and "[ efuse ]" as "efuse", trimmed;
  // readKeyNames(L"EFUSE") gives only the keys of the first eFuse section, not Later.
  use("[eFuse]\nSubsystemID=1\n subsystemid = 2\n[" + longName + "]\n[ efuse ]\nLater=4\n");
  std::vector<std::wstring> names = {L"stale"};
  EXPECT_EQ(m_ini.readSectionNames(names), 0);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"eFuse", std::wstring(300, L'n'), L"efuse"}));
  EXPECT_EQ(m_ini.readKeyNames(L"EFUSE", names), 0);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"SubsystemID", L"subsystemid"}));
  EXPECT_EQ(m_ini.readKeyNames(L"missing", names), 0);
  EXPECT_TRUE(names.empty());

  // The 16 bytes put a NUL right after "x=" in section b; listing the keys of section a still
  // fails with -1.
  use(std::string("[a]\nk=1\n[b]\nx=\0\n", 16));
  EXPECT_EQ(m_ini.readSectionNames(names), -1);
  EXPECT_EQ(m_ini.readKeyNames(L"a", names), -1);
}

// Status 1 names the repeated key, or the section as "[eFuse]" when the section itself appears
// twice; 0 leaves repeated empty and -1 means a NUL in the file.
TEST_F(IniHelperFile, FindsTheNameThatAFileGivesTwice) {
  struct Case {
    const char* name;
    std::string content;
    int status;
    const wchar_t* repeated;
  } cases[] = {
      {"each once", "[eFuse]\nSubsystemID=1\nOther=2\n[LED]\nSubsystemID=3\n", 0, L""},
      {"no such section", "[LED]\nS0-A00B=1\n", 0, L""},
      {"a key twice", "[eFuse]\nSubsystemID=0x11112222\nSubsystemID=0x98062066\n", 1, L"SubsystemID"},
      {"in another case", "[eFuse]\nSubsystemID=0x11112222\nSUBSYSTEMID=0x98062066\n", 1, L"SubsystemID"},
      {"with blanks around it", "[eFuse]\nSubsystemID=1\n\tSubsystemID =2\n", 1, L"SubsystemID"},
      {"an empty second", "[eFuse]\nSubsystemID=1\nSubsystemID=\n", 1, L"SubsystemID"},
      {"the section twice", "[eFuse]\nSubsystemID=1\n[LED]\n[EFUSE]\nSubsystemID=2\n", 1, L"[eFuse]"},
      {"another key twice", "[eFuse]\nSubsystemID=1\nOther=2\nOther=3\n", 0, L""},
      {"a comment is no key", "[eFuse]\nSubsystemID=1\n;SubsystemID=2\n", 0, L""},
      {"a NUL in the file", std::string("[eFuse]\nSubsystemID=1\0\n", 23), -1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use(c.content);
    std::wstring repeated;
    // "Other" given twice is not reported, because the list holds "Other0", not "Other".
    EXPECT_EQ(m_ini.findRepeatedName(L"eFuse", {L"Other0", L"SubsystemID"}, repeated), c.status);
    EXPECT_EQ(repeated, c.repeated);
  }
}

// Blanks at either end are trimmed and case is ignored, but a blank inside a name still makes it
// differ.
TEST(IniHelperNames, MatchWithoutRegardToCaseOrBlanksAround) {
  EXPECT_TRUE(IniHelper_Win::sameName(L"SubsystemID", L"subsystemid"));
  EXPECT_TRUE(IniHelper_Win::sameName(L" LED\t", L"led"));
  EXPECT_FALSE(IniHelper_Win::sameName(L"S0-A00B", L"S0-A00C"));
  EXPECT_FALSE(IniHelper_Win::sameName(L"S0 -A00B", L"S0-A00B"));
}

// Reads of a file deleted after open still return 0, with an empty value.
TEST_F(IniHelperFile, ReadsOfAFileRemovedAfterOpenAreEmpty) {
  use("[s]\nk=v\n");
  std::filesystem::remove(m_dir.path() / "t.ini");
  std::wstring value = L"stale";
  EXPECT_EQ(m_ini.readString(L"s", L"k", value), 0);
  EXPECT_EQ(value, L"");
}

// Writing S0-A00B again replaces its value in place, so it stays ahead of S0-A00C; the new LED
// section goes after the existing one.
TEST_F(IniHelperFile, WritesKeepTheRestOfTheFile) {
  use("[PHY Template]\nPHYExt40=0x1234\n");
  EXPECT_EQ(m_ini.writeString(L"LED", L"S0-A00B", L"0x0006"), 0);
  EXPECT_EQ(m_ini.writeString(L"LED", L"S0-A00C", L"0xE000"), 0);
  EXPECT_EQ(m_ini.writeString(L"LED", L"S0-A00B", L"0x0007"), 0);
  EXPECT_EQ(m_ini.flush(), 0);
  EXPECT_EQ(readBytes(m_dir.path() / "t.ini"),
            qztest::profileLines("[PHY Template]\nPHYExt40=0x1234\n[LED]\nS0-A00B=0x0007\nS0-A00C=0xE000\n"));
}

// With the folder gone the write cannot make the file and gives -1; a helper never opened gives -1
// too.
TEST_F(IniHelperFile, FailedWriteGivesMinusOne) {
  use("[s]\nk=v\n");
  std::filesystem::remove(m_dir.path() / "t.ini");
  std::filesystem::remove(m_dir.path());
  EXPECT_EQ(m_ini.writeString(L"s", L"k", L"w"), -1);
  IniHelper_Win closed;
  EXPECT_EQ(closed.writeString(L"s", L"k", L"w"), -1);
}

// Open with create, then a write and a read, through an IniHelper<wchar_t> pointer, so the base
// class declares them.
TEST(IniHelperInterface, WorksThroughTheBase) {
  TempDir dir;
  std::unique_ptr<IniHelper<wchar_t>> ini = std::make_unique<IniHelper_Win>();
  ASSERT_EQ(ini->open(dir.file("b.ini").c_str(), true), 0);
  EXPECT_EQ(ini->writeString(L"a", L"k", L"v"), 0);
  std::wstring value;
  EXPECT_EQ(ini->readString(L"a", L"k", value), 0);
  EXPECT_EQ(value, L"v");
}

} // namespace
