// Loopwarden killed in the middle of its run leaves ASPM off; Netvise tests
// the controller next, taking the test lock the killed run left abandoned,
// and lets it go cleanly. The next Loopwarden run must still give the
// controller the ASPM setting it is delivered with. Both programs are the
// real ones, on the virtual wire's loopback plug.
#include "CDialogLoopback.h"
#include "CDialogPHYTemplateTab.h"
#include "GuiTestSupport.h"
#include "SceneProgram.h"
#include "TempSimRoot.h"
#include "TestWire.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using qztest::sceneStep;

constexpr char kDeliveredAspm[] = "0x0080 = 0x00000002";
constexpr char kAspmOff[] = "0x0080 = 0x00000000";
constexpr char kAspmGoesBack[] = "The last test of this device ended without its restore, ASPM goes back to 2.\n";

std::string run(const std::string& command) {
  std::string out;
  qztest::runCommand(command, out, true);
  return out;
}

std::string qzsim(const std::string& arguments) { return run(QZ_BIN_DIR "/qzsim " + arguments); }

struct NetviseTest {
  const char* name;
  std::vector<std::string> steps;
  std::string reached;  // the start of the line netvise_scene says once the test has run or runs
  bool testModeOn;      // the PHY in a test mode of Netvise's then
};

void PrintTo(const NetviseTest& test, std::ostream* out) { *out << test.name; }

class AspmAfterAKilledLoopwarden : public ::testing::TestWithParam<NetviseTest> {
protected:
  void SetUp() override {
    if (!qztest::TestWire::allowed()) {
      GTEST_SKIP() << qztest::TestWire::kNotAllowed;
    }
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true), 0) << out;
    m_wire.up("0");
    std::string error;
    ASSERT_TRUE(m_wire.enter(error)) << error;
    qzsim("set 0 link-delay 0");
    qzsim("set 0 cable loopback");
  }

  // Loopwarden with the echo wait a busy machine needs on the wire.
  static std::string loopwarden(const std::string& arguments) {
    return "env QZ6295_SIM_SLEEP=virtual QZ6295_CAPTURE_TIMEOUT_FLOOR_MS=250 " QZ_BIN_DIR "/loopwarden " + arguments +
           " </dev/null";
  }

  // Starts a long Loopwarden run and kills it outright once the controller is
  // in its test: ASPM is off then.
  void killLoopwardenInItsTest() {
    const pid_t pid = static_cast<pid_t>(
        std::atoi(run("exec " + loopwarden("1000 100000 0") + " >/dev/null 2>&1 & echo $!").c_str()));
    ASSERT_GT(pid, 0);
    bool testing = false;
    for (int i = 0; i < 600 && !testing; ++i) {
      testing = qzsim("show 0").find("Diagnostic:      on") != std::string::npos;
      if (!testing) {
        ::usleep(50 * 1000);
      }
    }
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) {
      ::usleep(50 * 1000);
    }
    ASSERT_TRUE(testing) << "loopwarden never began its test";
    ASSERT_NE(::kill(pid, 0), 0) << "loopwarden did not end";
  }

  qztest::TempSimRoot m_root;
  qztest::TestWire m_wire;
};

// Before, Netvise's test took the abandoned test lock, and the killed run's
// mark with it: every later Loopwarden run saved ASPM off and gave it back,
// so ASPM stayed off for good.
TEST_P(AspmAfterAKilledLoopwarden, ComesBackOnTheNextLoopwardenRun) {
  const NetviseTest& test = GetParam();
  killLoopwardenInItsTest();
  if (HasFatalFailure()) {
    return;
  }
  ASSERT_NE(qzsim("show 0").find(kAspmOff), std::string::npos);

  const fs::path folder = m_root.path() / "program";
  fs::create_directories(folder);
  fs::copy_file(QZ_NETVISE_SCENE, folder / "netvise_scene");
  std::ofstream(folder / "config.ini") << kAllPages;
  {
    qztest::SceneProgram netvise(folder, test.steps);
    ASSERT_TRUE(netvise.waitForLine(test.reached)) << netvise.saidSince(0);
    const std::string show = qzsim("show 0");
    EXPECT_EQ(show.find("PHY test mode: none") == std::string::npos, test.testModeOn) << show;
    const auto [status, took] = netvise.endWith(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << "netvise did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_NE(qzsim("show 0").find("Diagnostic:      off"), std::string::npos) << "Netvise's test has ended";

  std::string out;
  EXPECT_EQ(qztest::runCommand(loopwarden("1000 1 2"), out), 0) << out;
  EXPECT_NE(out.find(kAspmGoesBack), std::string::npos) << out;
  EXPECT_NE(qzsim("show 0").find(kDeliveredAspm), std::string::npos) << qzsim("show 0");
  // Given back once: the run after that keeps the setting it finds.
  EXPECT_EQ(qztest::runCommand(loopwarden("1000 1 2"), out), 0) << out;
  EXPECT_EQ(out.find("ASPM goes back"), std::string::npos) << out;
  EXPECT_NE(qzsim("show 0").find(kDeliveredAspm), std::string::npos) << qzsim("show 0");
}

INSTANTIATE_TEST_SUITE_P(
    NetviseTestsBetween, AspmAfterAKilledLoopwarden,
    ::testing::Values(NetviseTest{"loopback_test",
                                  {"tab=Loopback Test", sceneStep("tick", CDialogLoopback::IDC_CHECK_CABLE_1000M),
                                   sceneStep("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
                                  "box Loopback test successfully!", false},
                      // The session's end stops the test mode, as Stop does.
                      NetviseTest{"phy_template_test_mode",
                                  {"tab=PHY Template", sceneStep("click", CDialogPHYTemplateTab::IDC_BUTTON_10M_START)},
                                  "done working=", true}),
    [](const ::testing::TestParamInfo<NetviseTest>& info) { return std::string(info.param.name); });

} // namespace
