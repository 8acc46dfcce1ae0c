// The qzsim tool end to end: each command against a private state root, its
// output and its exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "SimTestSupport.h"
#include "SimText.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

// Returns the exit status itself and leaves out the expectation, for tests that must look at the
// status and the output together.
int qzsim(const std::string& args, std::string& out) {
  return qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim " + args, out, true);
}

// Runs qzsim, records a failure if the status is not expectedStatus, and returns the output in
// either case.
std::string run(const std::string& args, int expectedStatus = 0) {
  std::string out;
  EXPECT_EQ(qzsim(args, out), expectedStatus) << "qzsim " << args << "\n" << out;
  return out;
}

// The list columns here give each controller its own link index. Controller n gets MAC last byte
// 0x10 + n and PCI bus 3 + n: 0x10 and bus 3 for controller 0, 0x11 and bus 4 for controller 1.
TEST(QzsimTool, InitListAndShowAFreshRoot) {
  qztest::TempSimRoot root;
  EXPECT_NE(run("init --controllers 2").find("Initialized 2 factory-fresh controllers"), std::string::npos);
  const std::string list = run("list");
  EXPECT_NE(list.find("0   0     enabled   00:C4:E7:62:95:10  PCI bus 3, device 0, function 0"), std::string::npos) << list;
  EXPECT_NE(list.find("1   1     enabled   00:C4:E7:62:95:11  PCI bus 4, device 0, function 0"), std::string::npos) << list;

  const std::string show = run("show 1");
  // Inside C++ literals each doubled backslash is one backslash, so the expected text is the two
  // device paths as qzsim prints them.
  for (const char* expected : {"Controller 1", "Kelvarine", "Link:            \\\\.\\KoraGmac1 and \\\\.\\qz6295_1",
                               "  00: 00 00 C4 E7 62 95 11 00", "MAC address:     00:C4:E7:62:95:11 (factory)",
                               "Patch items:     0 used, 39 free", "Link:            up at 1000 Mb/s"}) {
    EXPECT_NE(show.find(expected), std::string::npos) << expected << "\n" << show;
  }
  // nlohmann::json::parse throws on text that is not JSON, so bad --json output fails the test
  // here.
  const nlohmann::json json = nlohmann::json::parse(run("show 0 --json"));
  EXPECT_EQ(json["id"], 0);
  EXPECT_EQ(nlohmann::json::parse(run("list --json")).size(), 2u);
}

TEST(QzsimTool, InitKeepsAnExistingRootUnlessForced) {
  qztest::TempSimRoot root;
  run("init --controllers 2");
  run("set 1 gmac.0x2000 7");
  // A plain init on a root that already exists is refused with status 1, tells the user to add
  // --force, and leaves the saved register untouched.
  EXPECT_NE(run("init", 1).find("add --force"), std::string::npos);
  EXPECT_EQ(simtest::loadController(1).gmac.registers().read(0x2000), 7u);
  // A forced init starts over with one controller, so controller 1 disappears from the list.
  run("init --force");
  EXPECT_NE(run("list").find("0   0"), std::string::npos);
  EXPECT_EQ(run("list").find("1   1"), std::string::npos);
}

TEST(QzsimTool, SetChangesWhatTheDriverReports) {
  qztest::TempSimRoot root;
  run("set 0 location PCI bus 9, device 2, function 1");
  run("set 0 gmac.0x1188 0x10111");
  run("set 0 efuse.0x07 0x04");
  SimRequest r = simtest::record();
  ASSERT_TRUE(simtest::request(code::READ_LOCATION, r));
  // The location comes back as a null-terminated UTF-16 string at the start of the payload.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.payload)), u"PCI bus 9, device 2, function 1");
  uint32_t value = 0;
  ASSERT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value));
  EXPECT_EQ(value, 0x10111u);
  ASSERT_TRUE(simtest::readReg(code::READ_EFUSE_BYTE, 7, value));
  EXPECT_EQ(value, 0x04u);

  run("set 0 link-names alternative");
  // With alternative names only, the default path used by readReg fails, while the explicit
  // qz6295_0 path still answers.
  EXPECT_FALSE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value));
  EXPECT_TRUE(simtest::request(code::READ_GMAC_REG, r, L"\\\\.\\qz6295_0"));
  // A disabled controller fails even on its alternative path, and the list shows it as disabled.
  run("set 0 enabled off");
  EXPECT_FALSE(simtest::request(code::READ_GMAC_REG, r, L"\\\\.\\qz6295_0"));
  EXPECT_NE(run("list").find("disabled"), std::string::npos);
}

// One link index on two controllers makes the programs see one of them "Not Available".
TEST(QzsimTool, ALinkIndexAnotherControllerHasIsRefusedUnlessForced) {
  // Three controllers start with link indices 0, 1 and 2. Controller 2 therefore already holds
  // index 2, and the request for controller 0 is refused with status 2 while its index stays at 0.
  qztest::TempSimRoot root;
  run("init --controllers 3");
  std::string out;
  EXPECT_EQ(qzsim("set 0 link-index 2", out), 2) << out;
  EXPECT_NE(out.find("link index 2 already serves controller 2"), std::string::npos) << out;
  EXPECT_EQ(simtest::loadController(0).driver.linkIndex, 0);

  // Index 7 belongs to no controller. "none" frees controller 1, so index 1 can be taken again.
  EXPECT_EQ(run("set 0 link-index 7"), "controller 0: link-index = 7\n");
  EXPECT_EQ(run("set 1 link-index none"), "controller 1: link-index = none\n");
  EXPECT_EQ(run("set 1 link-index 1"), "controller 1: link-index = 1\n");
  // Setting the same value a second time reports "unchanged" and does not print it as a new
  // assignment.
  EXPECT_EQ(run("set 1 link-index 1"), "controller 1: link-index unchanged, holds 1\n");
  // --force lets two controllers hold index 2, which both saved states then show.
  EXPECT_EQ(run("set 1 link-index 2 --force"), "controller 1: link-index = 2\n");
  EXPECT_EQ(simtest::loadController(1).driver.linkIndex, 2);
  EXPECT_EQ(simtest::loadController(2).driver.linkIndex, 2);
  EXPECT_NE(run("help set").find("link-index N|none [--force]"), std::string::npos);
}

// What qzsim reports is what the controller holds after the change.
TEST(QzsimTool, SetPrintsWhatTheControllerHoldsAndSaysWhenNothingChanged) {
  // Register 1 is read from the saved state before the set. The output must show it unchanged in 4
  // hex digits, because writes to it do not land.
  qztest::TempSimRoot root;
  const uint32_t status = simtest::loadController(0).phy.readMii(0x01, 0);
  const std::string statusText = ::qzsim::hex(status, 4);
  EXPECT_EQ(run("set 0 phy.1 0x1234"), "controller 0: phy.1 unchanged, holds " + statusText + "\n") << "read-only";
  EXPECT_EQ(run("set 0 phy.0 0x0140"), "controller 0: phy.0 = 0x0140\n");
  EXPECT_EQ(run("set 0 gmac.0x2000 0x5"), "controller 0: gmac.0x2000 = 0x00000005\n");
  // Values are compared as numbers, so 5 after 0x5 counts as no change. GMAC values print as 8 hex
  // digits and PHY values as 4.
  EXPECT_EQ(run("set 0 gmac.0x2000 5"), "controller 0: gmac.0x2000 unchanged, holds 0x00000005\n");
  EXPECT_EQ(run("set 0 description Spare port"), "controller 0: description = Spare port\n");
  EXPECT_EQ(run("set 0 description Spare port"), "controller 0: description unchanged\n");
}

TEST(QzsimTool, FaultFailsTheNamedRequestUntilCleared) {
  qztest::TempSimRoot root;
  // This fault counts only READ_GMAC_REG calls at 0x1004 and fails the second of them. The second
  // fault, given as a raw code with no filter, fails every call with that code.
  run("fault 0 READ_GMAC_REG --address 0x1004 --nth 2");
  run("fault 0 0x12C864");
  uint32_t value = 0;
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1004, value));
  // The call at 0x1188 does not count toward --nth, so the next call at 0x1004 is the second one
  // that does.
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1188, value));  // another address does not count
  EXPECT_FALSE(simtest::readReg(code::READ_GMAC_REG, 0x1004, value));  // the second matching call
  // An --nth fault fires once. The third matching call succeeds again.
  EXPECT_TRUE(simtest::readReg(code::READ_GMAC_REG, 0x1004, value));
  EXPECT_FALSE(simtest::readReg(code::READ_EFUSE_BYTE, 3, value));
  EXPECT_NE(run("fault list").find("0x12C864 READ_EFUSE_BYTE every call"), std::string::npos);
  // Clearing removes every fault, and an empty list prints nothing at all.
  run("fault clear");
  EXPECT_TRUE(simtest::readReg(code::READ_EFUSE_BYTE, 3, value));
  EXPECT_EQ(run("fault list"), "");
}

// State is set on controller 1 (an eFuse byte and a fault) and the clock is moved forward. Reset
// must undo all three for every controller, not only controller 0.
TEST(QzsimTool, ResetReturnsEveryControllerToFactoryFresh) {
  qztest::TempSimRoot root;
  run("init --controllers 2");
  run("set 1 efuse.0x20 0xFF");
  run("fault 1 disable");
  run("clock advance 1000");
  EXPECT_NE(run("reset").find("Reset 2 controllers"), std::string::npos);
  const ControllerState state = simtest::loadController(1);
  EXPECT_EQ(state.efuse.byte(0x20), 0);
  EXPECT_TRUE(state.faults.faults().empty());
  // After reset the clock offset is back to 0 ms.
  EXPECT_NE(run("clock").find("offset 0 ms"), std::string::npos);
}

TEST(QzsimTool, BadInputGivesAClearErrorAndStatus2AndChangesNothing) {
  qztest::TempSimRoot root;
  // A plain init here gives a single controller, which is why the "show 7" message names
  // controller 0 only.
  run("init");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"", "no command given"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"show", "show needs a controller number"},
      {"show 7", "no controller 7 (controllers: 0)"},
      {"show x", "'x' is not a controller number"},
      {"set 0 nokey 1", "unknown key 'nokey'"},
      {"set 0 gmac.zz 1", "'zz' is not a number"},
      {"set 0 efuse.0x100 1", "'0x100' is not a number up to 0xFF"},
      {"set 0 efuse.3 0x1FF", "takes one value up to 0xFF"},
      {"set 0 link-index 20", "is not a link index 0-19 or none"},
      {"set 0 enabled maybe", "is not on/off"},
      {"set 0", "set needs a controller number, a key and a value"},
      {"fault 0 NOT_A_CODE", "neither a control code nor a fault kind"},
      {"fault 0 0x12C801", "neither a control code nor a fault kind"},
      {"fault 0 READ_PHY_REG --nth 0", "not a valid value for --nth"},
      {"fault 0 disable --index 3", "--index applies to control codes only"},
      {"init --controllers 65", "--controllers takes a number from 0 to 64"},
      {"clock advance -5", "is not a number of milliseconds"},
  };
  // Snapshot before the bad commands. The state must be identical after all of them.
  const std::string before = run("show 0 --json");
  // Every case must exit 2, start with "qzsim: " and contain its own message. The empty string
  // checks what happens when no command is given at all.
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(qzsim(c.args, out), 2) << c.args << "\n" << out;
    EXPECT_EQ(out.rfind("qzsim: ", 0), 0u) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
  }
  EXPECT_EQ(run("show 0 --json"), before);
}

TEST(QzsimTool, HelpListsCommandsKeysAndCodes) {
  qztest::TempSimRoot root;
  const std::string help = run("--help");
  for (const char* command : {"init", "list", "show", "set", "fault", "reset", "clock"}) {
    // Each command must start a line indented by two spaces in the help text. Finding the name
    // elsewhere in the text does not count.
    EXPECT_NE(help.find(std::string("\n  ") + command), std::string::npos) << command;
  }
  EXPECT_NE(run("help set").find("link-names both|primary|alternative"), std::string::npos);
  EXPECT_NE(run("fault --help").find("0x12C87C SET_NORMAL_MODE"), std::string::npos);
}

} // namespace

namespace {

TEST(QzsimTool, AnUnusableStateRootGivesStatus1AndSaysWhy) {
  qztest::TempSimRoot root;
  // A regular file is put where the state root's parent folder should be, so the root, and its
  // lock file with it, cannot be created.
  const std::string blocker = (root.path() / "file").string();
  { std::ofstream(blocker) << "not a folder"; }
  std::string out;
  // QZ6295_SIM_ROOT is given as a prefix on the command line, which points only this run at the
  // unusable root.
  const int status = qztest::runCommand("QZ6295_SIM_ROOT=" + blocker + "/root " + std::string(QZ_BIN_DIR) + "/qzsim list", out, true);
  // An unusable root is an environment failure, status 1, and not a usage error, status 2. The
  // message names the lock file that could not be opened.
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("qzsim: cannot open " + blocker + "/root/.lock"), std::string::npos) << out;
}

} // namespace
