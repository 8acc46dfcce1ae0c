/*
 * Tests AppConfigManager's reading of the TAB section. Each case writes config.ini into a
 * temporary root, opens it with a fresh manager and compares the names readTabList gives. The read
 * helper also expects readTabList to return 0 in every case, even for a missing file, and can pass
 * back initializeFrom's result.
 */
#include "AppConfigManager.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "TempSimRoot.h"

namespace {

class AppConfigManagerTest : public ::testing::Test {
protected:
  // Every call overwrites the same config.ini, so the cases within one test run one after another
  // on one path.
  std::wstring write(const std::string& text) {
    const std::filesystem::path path = m_root.path() / "config.ini";
    std::ofstream(path) << text;
    return path.wstring();
  }

  // A new manager for each call keeps one case's file from affecting the next.
  std::vector<std::wstring> read(const std::wstring& path, int* opened = nullptr) {
    AppConfigManager manager;
    const int result = manager.initializeFrom(path);
    if (opened != nullptr) {
      *opened = result;
    }
    std::vector<std::wstring> names;
    EXPECT_EQ(manager.readTabList(names), 0);
    return names;
  }

  qztest::TempSimRoot m_root;
};

TEST_F(AppConfigManagerTest, ReadsTheNamesInKeyOrderUpToTheFirstGap) {
  struct Case {
    const char* file;
    std::vector<std::wstring> names;
  };
  // In the last three cases no names come back: an empty tab1 ends the list before tab2 is read,
  // the section name must match, and an empty file has no section.
  const Case cases[] = {
      {"[TAB]\ntab1=eFUSE\ntab2=PHY Template\ntab3=Package Counter\ntab4=Loopback Test\ntab5=LED Control\n",
       {L"eFUSE", L"PHY Template", L"Package Counter", L"Loopback Test", L"LED Control"}},
      // The keys' numbers decide the order, not the lines' order.
      {"[TAB]\ntab2=LED Control\ntab1=Loopback Test\n", {L"Loopback Test", L"LED Control"}},
      // A gap ends the list.
      {"[TAB]\ntab1=eFUSE\ntab2=LED Control\ntab4=Loopback Test\n", {L"eFUSE", L"LED Control"}},
      // Unknown names and repeats are passed on; the main window decides.
      {"[TAB]\ntab1=efuse\ntab2=Nonsense\ntab3=eFUSE\ntab4=eFUSE\n", {L"efuse", L"Nonsense", L"eFUSE", L"eFUSE"}},
      // Section and keys without regard to case, values trimmed.
      {"[tab]\nTAB1 =  PHY Template  \n", {L"PHY Template"}},
      {"[TAB]\ntab1=\ntab2=eFUSE\n", {}},
      {"[OTHER]\ntab1=eFUSE\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(write(c.file)), c.names) << c.file;
  }
}

TEST_F(AppConfigManagerTest, LongValuesAreReadWhole) {
  const std::string name(700, 'x');
  EXPECT_EQ(read(write("[TAB]\ntab1=" + name + "\n")), std::vector<std::wstring>{std::wstring(700, L'x')});
}

TEST_F(AppConfigManagerTest, AMissingFileGivesNoNamesAndMinusOne) {
  // opened starts at 0, so the expected -1 can only come from initializeFrom.
  int opened = 0;
  EXPECT_TRUE(read((m_root.path() / "absent.ini").wstring(), &opened).empty());
  EXPECT_EQ(opened, -1);
}

TEST_F(AppConfigManagerTest, TheShippedFileNamesAllFivePages) {
  // opened starts at -1, so only a successful open of the shipped file sets it to 0.
  int opened = -1;
  EXPECT_EQ(read(std::filesystem::path(QZ_BIN_DIR "/config.ini").wstring(), &opened),
            (std::vector<std::wstring>{L"eFUSE", L"PHY Template", L"Package Counter", L"Loopback Test", L"LED Control"}));
  EXPECT_EQ(opened, 0);
}

} // namespace
