// A virtual-controller state root that cannot be used (a state file that is
// not valid, a folder that cannot be written): the console programs still
// print their own failure texts, and the reason, with the file and the
// system's error, reaches the debug channel and one line of standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

namespace fs = std::filesystem;

// One console program under test: the command it is run with, and a text its standard output must
// contain when the root is unusable.
struct ConsoleProgram {
  const char* name;
  const char* commandLine;  // below the bin folder
  const char* ownFailureText;
};

enum class Breakage { CorruptStateFile, ReadOnlyRoot };

// These give gtest a readable name for each parameter in failure output.
void PrintTo(const ConsoleProgram& program, std::ostream* os) { *os << program.name; }
void PrintTo(Breakage breakage, std::ostream* os) {
  *os << (breakage == Breakage::CorruptStateFile ? "a corrupt state file" : "a read-only root");
}

constexpr fs::perms ANY_WRITE = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

class UnusableStateRoot : public ::testing::TestWithParam<std::tuple<ConsoleProgram, Breakage>> {
protected:
  // breakRoot reads controllers/0.json, so the tool is run once first, while the root can still be
  // written.
  void SetUp() override {
    std::string out;
    ASSERT_EQ(qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim list", out, true), 0) << out;
  }
  // Gives owner write back to the root and everything under it. The members that remove these
  // folders are destroyed after TearDown, and entries cannot be deleted from a folder without
  // write permission.
  void TearDown() override {
    fs::permissions(root.path(), fs::perms::owner_write, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // The line that names what to fix.
  std::string breakRoot(Breakage breakage) {
    const fs::path file = root.path() / "controllers" / "0.json";
    if (breakage == Breakage::CorruptStateFile) {
      nlohmann::json json = nlohmann::json::parse(qztest::readBytes(file));
      // G is no hexadecimal digit, so row 3 of the eFuse image no longer parses while the file
      // stays valid JSON.
      json["efuse"]["bytes"][3] = "00 00 00 00 00 00 00 0G 00 00 00 00 00 00 00 00";
      qztest::writeBytes(file, json.dump(2));
      return "qz6295-sim: " + file.string() +
             " is not a valid state file: the eFuse image (efuse.bytes) is malformed: row 3 is not 16 two-digit "
             "hexadecimal bytes (fix it or run `qzsim reset`)";
    }
    // Every entry and then the root lose all write bits, so nothing under the root can be created
    // or changed. The expected reason is then the failure to open the root's .lock file.
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
      fs::permissions(entry.path(), ANY_WRITE, fs::perm_options::remove);
    }
    fs::permissions(root.path(), ANY_WRITE, fs::perm_options::remove);
    return "qz6295-sim: cannot open " + (root.path() / ".lock").string() + ": Permission denied";
  }

  qztest::TempSimRoot root;
  qztest::TempDir output;
};

TEST_P(UnusableStateRoot, TheProgramsOwnFailureAndTheReasonOnStandardErrorAndInTheDebugLog) {
  const auto& [program, breakage] = GetParam();
  const std::string reason = breakRoot(breakage);
  const fs::path file = root.path() / "controllers" / "0.json";
  // Kept to show at the end that the failing program did not rewrite the state file.
  const std::string before = qztest::readBytes(file);
  // The super-user writes into read-only folders: run as one who does not.
  std::string asUser;
  if (breakage == Breakage::ReadOnlyRoot && ::geteuid() == 0) {
    std::string found;
    if (qztest::runCommand("command -v setpriv", found) != 0) {
      GTEST_SKIP() << "setpriv is needed to drop the super-user's access to read-only folders";
    }
    // With these two capabilities removed from the bounding set, the program started through
    // setpriv runs without them, so the permission bits hold for it too.
    asUser = "setpriv --bounding-set=-dac_override,-dac_read_search ";
  }
  const fs::path log = output.path() / "debug.log";
  const fs::path err = output.path() / "stderr.txt";
  std::string out;
  // Standard input comes from /dev/null so no program waits on it. Standard error goes to its own
  // file, standard output lands in out, and the exit status is not checked.
  qztest::runCommand("QZ6295_DEBUG_LOG='" + log.string() + "' " + asUser + QZ_BIN_DIR + "/" + program.commandLine +
                         " </dev/null 2>'" + err.string() + "'",
                     out);

  EXPECT_NE(out.find(program.ownFailureText), std::string::npos) << out;
  // Standard error must hold the reason line and nothing else, while the debug log only has to
  // contain it.
  EXPECT_EQ(qztest::readBytes(err), reason + "\n");
  EXPECT_NE(qztest::readBytes(log).find(reason + "\n"), std::string::npos) << qztest::readBytes(log);
  EXPECT_EQ(qztest::readBytes(file), before) << "the state file was written";
}

// Three programs by two breakages give six instances, named for example
// LoopwardenWithAReadOnlyRoot.
INSTANTIATE_TEST_SUITE_P(
    ConsolePrograms, UnusableStateRoot,
    ::testing::Combine(
        ::testing::Values(
            ConsoleProgram{"FuseforgeListdev", "fuseforge -listdev", "Error, Initialize device manager failed=-1!"},
            ConsoleProgram{"FuseforgeMac", "fuseforge -index 0 -mac 02:11:22:33:44:66",
                           "Error, Initialize device manager failed=-1!"},
            ConsoleProgram{"Loopwarden", "loopwarden", "Detected NO QZ NIC present."}),
        ::testing::Values(Breakage::CorruptStateFile, Breakage::ReadOnlyRoot)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Breakage::CorruptStateFile ? "WithACorruptStateFile" : "WithAReadOnlyRoot");
    });

} // namespace
