// The session ends (SIGTERM: logout, shutdown; SIGHUP: its terminal closed)
// under Netvise while one of its boxes is open or a page's work runs: Netvise
// as its own main starts it (netvise_scene), played into the scene by its
// steps, on the virtual controller.
#include "CDialogLEDControl.h"
#include "CDialogLoopback.h"
#include "CDialogPHYTemplateTab.h"
#include "CDialogRegDump.h"
#include "CQZWinDialogApp.h"
#include "GuiTestSupport.h"
#include "OtherTester.h"
#include "SceneProgram.h"
#include "TempSimRoot.h"
#include "TestWire.h"

#include <QApplication>
#include <QTimer>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using qztest::SceneProgram;
using qztest::sceneStep;

struct Scene {
  const char* name;
  std::vector<std::string> steps;
  // The start of the line netvise_scene says once the scene is there.
  std::string reached;
  bool onWire = false;       // frames go through the virtual wire's loopback plug (root)
  bool otherTester = false;  // another program tests the controller until the scene is there
  bool lockRefused = false;  // the state root's objects folder a link elsewhere: no test lock can be made
  bool restarts = false;     // the scene's work restarts the controller, which ends the diagnostic state itself
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene kScenes[] = {
    {"eFuse_refusal",
     {"tab=eFUSE", sceneStep("text", CDialogRegDump::IDC_EDIT_MAC, "zz"),
      sceneStep("click", CDialogRegDump::IDC_BUTTON_MAC_WRITE)},
     "box MAC address format is invalid!"},
    {"loopback_success",
     {"tab=Loopback Test", sceneStep("tick", CDialogLoopback::IDC_CHECK_CABLE_1000M),
      sceneStep("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Loopback test successfully!",
     true},
    {"no_speed_ticked",
     {"tab=Loopback Test", sceneStep("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Please select at least one item!"},
    {"loopback_busy",
     {"tab=Loopback Test", sceneStep("tick", CDialogLoopback::IDC_CHECK_PHY_1000M),
      sceneStep("click", CDialogLoopback::IDC_BUTTON_PHY_START)},
     "box Another program is testing device",
     false,
     true},
    {"loopback_lock_refused",
     {"tab=Loopback Test", sceneStep("tick", CDialogLoopback::IDC_CHECK_CABLE_1000M),
      sceneStep("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Cannot take the test lock of device",
     false,
     false,
     true},
    {"phy_template_refusal",
     {"tab=PHY Template", sceneStep("text", CDialogPHYTemplateTab::IDC_EDIT_REG51, "zz"),
      sceneStep("click", CDialogPHYTemplateTab::IDC_BUTTON_WRITE_REG51)},
     "box Invalid data format!"},
    {"phy_template_busy",
     {"tab=PHY Template", sceneStep("click", CDialogPHYTemplateTab::IDC_BUTTON_10M_START)},
     "box Another program is testing device",
     false,
     true},
    {.name = "led_simulate",
     .steps = {"tab=LED Control", sceneStep("click", CDialogLEDControl::IDC_BUTTON_SIMULATE)},
     .reached = "done working=1",
     .restarts = true},
};

// What of the controller a Netvise session changes and gives back.
std::string controllerState() {
  std::string out;
  qztest::runCommand(QZ_BIN_DIR "/qzsim show 0", out, true);
  std::istringstream lines(out);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    for (const char* field : {"  Diagnostic:", "  Normal mode:", "  UTP checker:"}) {
      if (line.rfind(field, 0) == 0) {
        kept += line + "\n";
      }
    }
  }
  return kept;
}

class SessionEndOverAScene : public ::testing::TestWithParam<std::tuple<Scene, int>> {
protected:
  qztest::TempSimRoot m_root;
  qztest::TestWire m_wire;
};

// The open box closes and its loop returns; a page's running work is waited
// for and its result not shown; then the window closes as its close button
// does: Netvise ends with 0, well within the system's 5 s allowance, and the
// controller is as before it started (the Loopback Test page's diagnostic
// state left, the PHY out of its test mode, the UTP checker back). Before,
// the session's end freed the page, and the box on its stack, from inside
// that box's own loop: 134 with "double free or corruption"; and the result
// box of a page's work opened after the end and held Netvise until the
// allowance ended it, 143.
TEST_P(SessionEndOverAScene, BoxesCloseWorkEndsThenTheWindowAndTheControllerIsRestored) {
  const auto& [scene, signal] = GetParam();
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true), 0) << out;
  if (scene.onWire) {
    if (!qztest::TestWire::allowed()) {
      GTEST_SKIP() << qztest::TestWire::kNotAllowed;
    }
    m_wire.up("0");
    std::string error;
    ASSERT_TRUE(m_wire.enter(error)) << error;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim set 0 link-delay 0", out, true), 0) << out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim set 0 cable loopback", out, true), 0) << out;
  }
  const std::string before = controllerState();
  const fs::path folder = m_root.path() / "program";
  fs::create_directories(folder);
  fs::copy_file(QZ_NETVISE_SCENE, folder / "netvise_scene");
  std::ofstream(folder / "config.ini") << kAllPages;

  if (scene.lockRefused) {
    linkObjectsElsewhere(m_root.path());
  }
  std::optional<OtherTester> other;
  if (scene.otherTester) {
    other.emplace();
    ASSERT_TRUE(other->held());
  }
  SceneProgram netvise(folder, scene.steps);
  ASSERT_TRUE(netvise.waitForLine(scene.reached)) << netvise.saidSince(0);
  // A passed test leaves the diagnostic state itself, and a restart may have
  // come before this look on a slow (sanitizer) build.
  if (!scene.onWire && !scene.restarts) {
    EXPECT_EQ(controllerState().find("Diagnostic:      off"), std::string::npos) << "the Loopback Test page is up";
  }
  other.reset();
  const size_t reached = netvise.linesSaid();

  const auto [status, took] = netvise.endWith(signal);
  ASSERT_NE(status, -1) << "netvise did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_EQ(netvise.saidSince(reached, "box "), "") << "no box after the session's end";
  EXPECT_EQ(controllerState(), before);
}

INSTANTIATE_TEST_SUITE_P(BoxOrWork, SessionEndOverAScene,
                         ::testing::Combine(::testing::ValuesIn(kScenes), ::testing::Values(SIGTERM, SIGHUP)),
                         [](const ::testing::TestParamInfo<std::tuple<Scene, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == SIGTERM ? "_terminate" : "_hang_up");
                         });

// The session ends while a question is open: the box closes as by its close
// button and its caller gets that button's answer, never a yes (an OK of an
// OK/Cancel box goes on to burn); a box asked for afterwards is not shown
// and answers the same.
TEST(SessionEndInProcess, OpenBoxAnswersAsItsCloseButtonAndNoOtherShows) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL, IDCANCEL},
               {MB_YESNO, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL}};
  for (const auto& c : cases) {
    const SessionEndGuard sessionEnd;
    QTimer::singleShot(0, [] { CQZWinDialogApp::EndSession(); });
    EXPECT_EQ(showMessageById(nullptr, IDS_WARNING, IDS_SURE_TO_CONTINUE, c.type | MB_ICONWARNING), c.answer)
        << c.type;
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
      shown = QApplication::activeModalWidget() != nullptr;
      if (shown) {
        QApplication::activeModalWidget()->close();
      }
    });
    EXPECT_EQ(showMessageById(nullptr, IDS_WARNING, IDS_SURE_TO_CONTINUE, c.type | MB_ICONWARNING), c.answer)
        << c.type;
    QApplication::processEvents();
    EXPECT_FALSE(shown) << c.type;
  }
}

} // namespace
