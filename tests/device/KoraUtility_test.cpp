// Debug trace, the program's product version and the system and program paths
// (path text alone: PathUtilities_test.cpp).
#include "KoraUtility.h"
#include "qz/win32.h"
#include "../common/ScopedEnv.h"
#include "../common/TempDir.h"
#include "../common/TempSimRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace {

// The members must stay in this order: m_log is built from m_dir, and the environment variable
// from m_log. The variable is then restored before the folder is removed.
class DebugTrace : public ::testing::Test {
protected:
  std::string log() const { return qztest::readBytes(m_log); }

  qztest::TempDir m_dir;
  std::filesystem::path m_log = m_dir.path() / "debug.log";
  qztest::ScopedEnv m_debugLog{"QZ6295_DEBUG_LOG", m_log.c_str()};
};

// Each call formats like wide printf (%ls for a wide string) and ends its line with a newline.
TEST_F(DebugTrace, FormatsOneLine) {
  debugTrace(L"[Kelvarine] [Netvise] [CDialogLoopback] [DoCableLoopbackTest] Test loopback count=%u", 3u);
  debugTrace(L"[Kelvarine] [%ls] %d", L"NpcapHelper", -1);
  EXPECT_EQ(log(),
            "[Kelvarine] [Netvise] [CDialogLoopback] [DoCableLoopbackTest] Test loopback count=3\n"
            "[Kelvarine] [NpcapHelper] -1\n");
}

// Every component's lines carry the same tag: the maker, then each name in brackets.
TEST_F(DebugTrace, LogLinesCarryTheTagOfTheirNames) {
  // debugLog puts the tag before the message; debugTag builds the same tag on its own.
  debugLog({L"DeviceManager", L"setDeviceEnable"}, L"SetupDiChangeState failed.");
  debugLog({L"Netvise", L"CDialogLoopback", L"DoCableLoopbackTest"}, L"Test loopback count=3");
  EXPECT_EQ(log(),
            "[Kelvarine] [DeviceManager] [setDeviceEnable] SetupDiChangeState failed.\n"
            "[Kelvarine] [Netvise] [CDialogLoopback] [DoCableLoopbackTest] Test loopback count=3\n");
  EXPECT_EQ(debugTag({L"NpcapHelper", L"recv_data"}), L"[Kelvarine] [NpcapHelper] [recv_data]");
}

// 1019 'x' plus "1023" makes exactly 1023 characters, all of which must be written before the
// newline.
TEST_F(DebugTrace, WritesAll1023Characters) {
  const std::wstring body(1023 - 4, L'x');
  debugTrace(L"%ls%04d", body.c_str(), 1023);
  EXPECT_EQ(log(), std::string(1019, 'x') + "1023\n");
}

// "start " takes 6 of the 1023 characters, leaving 1017 'y'. The cut line still gets its newline,
// and the next call writes normally.
TEST_F(DebugTrace, CutsALongerLineAndGoesOn) {
  const std::wstring body(1500, L'y');
  debugTrace(L"start %ls", body.c_str());
  debugTrace(L"next");
  EXPECT_EQ(log(), "start " + std::string(1023 - 6, 'y') + "\nnext\n");
}

TEST(ModuleFilePath, IsTheRunningProgram) {
  char self[PATH_MAX] = {};
  // readlink does not add a terminator, so the buffer is zeroed and one byte is kept back for it.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(getModuleFilePath(), std::filesystem::path(self).wstring());
}

// TempSimRoot provides the simulated root; its system32 must exist with a drivers folder in it.
TEST(SystemDirectoryPath, IsTheStateRootsSystem32) {
  qztest::TempSimRoot root;
  EXPECT_EQ(getSystemDirectoryPath(), (root.path() / "system32").wstring());
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "system32" / "drivers"));
  // The callers append the drivers folder with Windows separators.
  const std::wstring file = getSystemDirectoryPath() + L"\\drivers\\qz6295.cfg";
  ASSERT_TRUE(WritePrivateProfileStringW(L"LED", L"S0-A00B", L"0x0006", file.c_str()));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "system32" / "drivers" / "qz6295.cfg"));
}

TEST(SystemDirectoryPath, EmptyWhenTheFolderCannotBeMade) {
  qztest::TempDir dir;
  qztest::writeBytes(dir.path() / "file", "x");
  // The root would lie under a regular file, so the folder cannot be created and an empty path is
  // expected.
  qztest::ScopedEnv unusableRoot("QZ6295_SIM_ROOT", (dir.path() / "file" / "root").c_str());
  EXPECT_EQ(getSystemDirectoryPath(), L"");
}

// Each probe is a separate helper program that prints the status and the version, or "(unchanged)"
// when the output string was left as it was.
TEST(ProductVersion, ReadsTheFirstTranslationsTableOrGivesItsFailure) {
  const struct {
    const char* probe;
    const char* output;
  } cases[] = {
      {"standard", "0 1.0.2.8\n"},         // translation 0409/04B0: the 040904b0 table
      {"german", "0 2.0.0.1\n"},           // the first translation, 0407/04E4, names the table
      {"none", "-1 (unchanged)\n"},        // no version information
      {"broken", "-2 (unchanged)\n"},      // a block that cannot be read
      {"notranslation", "-3 (unchanged)\n"},
      {"nostring", "-4 (unchanged)\n"},    // the first translation's table has no ProductVersion
  };
  for (const auto& c : cases) {
    std::string out;
    const int status = qztest::runCommand(std::string(QZ_TEST_HELPER_DIR) + "/qz_version_probe_" + c.probe, out);
    EXPECT_EQ(status, 0) << c.probe;
    EXPECT_EQ(out, c.output) << c.probe;
  }
}

// The test binary carries no version information: the status is -1, and the passed string keeps
// its text.
TEST(ProductVersion, ThisTestProgramHasNoneAndKeepsTheOutput) {
  std::wstring version = L"kept";
  EXPECT_EQ(getProductVersion(version), -1);
  EXPECT_EQ(version, L"kept");
}

} // namespace
