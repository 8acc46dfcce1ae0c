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
#include "TempSimRoot.h"
#include "TestWire.h"

#include <QApplication>
#include <QTimer>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
using Clock = std::chrono::steady_clock;

std::string step(const char* verb, int id, const char* text = nullptr) {
  return std::string(verb) + "=" + std::to_string(id) + (text != nullptr ? std::string(":") + text : "");
}

struct Scene {
  const char* name;
  std::vector<std::string> steps;
  // The start of the line netvise_scene says once the scene is there.
  std::string reached;
  bool onWire = false;       // frames go through the virtual wire's loopback plug (root)
  bool otherTester = false;  // another program tests the controller until the scene is there
  bool lockRefused = false;  // the state root's objects folder a link elsewhere: no test lock can be made
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene kScenes[] = {
    {"eFuse_refusal",
     {"tab=eFUSE", step("text", CDialogRegDump::IDC_EDIT_MAC, "zz"), step("click", CDialogRegDump::IDC_BUTTON_MAC_WRITE)},
     "box MAC address format is invalid!"},
    {"loopback_success",
     {"tab=Loopback Test", step("tick", CDialogLoopback::IDC_CHECK_CABLE_1000M),
      step("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Loopback test successfully!",
     true},
    {"no_speed_ticked",
     {"tab=Loopback Test", step("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Please select at least one item!"},
    {"loopback_busy",
     {"tab=Loopback Test", step("tick", CDialogLoopback::IDC_CHECK_PHY_1000M),
      step("click", CDialogLoopback::IDC_BUTTON_PHY_START)},
     "box Another program is testing device",
     false,
     true},
    {"loopback_lock_refused",
     {"tab=Loopback Test", step("tick", CDialogLoopback::IDC_CHECK_CABLE_1000M),
      step("click", CDialogLoopback::IDC_BUTTON_CABLE_START)},
     "box Cannot take the test lock of device",
     false,
     false,
     true},
    {"phy_template_refusal",
     {"tab=PHY Template", step("text", CDialogPHYTemplateTab::IDC_EDIT_REG51, "zz"),
      step("click", CDialogPHYTemplateTab::IDC_BUTTON_WRITE_REG51)},
     "box Invalid data format!"},
    {"phy_template_busy",
     {"tab=PHY Template", step("click", CDialogPHYTemplateTab::IDC_BUTTON_10M_START)},
     "box Another program is testing device",
     false,
     true},
    {"led_simulate", {"tab=LED Control", step("click", CDialogLEDControl::IDC_BUTTON_SIMULATE)}, "done working=1"},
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

// netvise_scene, started as a shell starts a program, its standard output read line by line.
class SceneProgram {
public:
  SceneProgram(const fs::path& folder, const std::vector<std::string>& steps) {
    int out[2] = {-1, -1};
    if (::pipe(out) != 0) {
      return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
      ::signal(SIGTERM, SIG_DFL);
      ::signal(SIGHUP, SIG_DFL);
      ::dup2(out[1], STDOUT_FILENO);
      if (::chdir(folder.c_str()) != 0) {
        ::_exit(126);
      }
      std::vector<char*> argv{const_cast<char*>("netvise_scene")};
      for (const std::string& s : steps) {
        argv.push_back(const_cast<char*>(s.c_str()));
      }
      argv.push_back(nullptr);
      ::execv("./netvise_scene", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    m_out = out[0];
  }
  ~SceneProgram() {
    if (m_pid > 0 && !m_ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) {
      ::close(m_out);
    }
  }

  // Reads until a line starting with `start` has come; false after a minute,
  // or when the program ended first.
  bool waitForLine(const std::string& start) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (size_t seen = 0; Clock::now() < deadline; seen = m_said.size()) {
      takeLines();
      for (size_t i = seen; i < m_said.size(); ++i) {
        if (m_said[i].rfind(start, 0) == 0) {
          return true;
        }
      }
      if (!readSome(200)) {
        return false;
      }
    }
    return false;
  }

  // Sends the signal; the exit status once the program has ended (-1 when it
  // had not after 30 s) and how long that took.
  std::pair<int, Clock::duration> endWith(int signal) {
    const auto sent = Clock::now();
    ::kill(m_pid, signal);
    int status = -1;
    while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
      if (Clock::now() - sent > std::chrono::seconds(30)) {
        return {-1, Clock::now() - sent};
      }
      ::usleep(10 * 1000);
    }
    m_ended = true;
    const auto took = Clock::now() - sent;
    while (readSome(0)) {
    }
    takeLines();
    return {status, took};
  }

  // The lines said from the given one on that start with `start`.
  std::string saidSince(size_t line, const std::string& start = "") const {
    std::string text;
    for (size_t i = line; i < m_said.size(); ++i) {
      if (m_said[i].rfind(start, 0) == 0) {
        text += m_said[i] + "\n";
      }
    }
    return text;
  }
  size_t linesSaid() const { return m_said.size(); }

private:
  void takeLines() {
    for (size_t end; (end = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, end + 1)) {
      m_said.push_back(m_pending.substr(0, end));
    }
  }
  bool readSome(int waitMs) {
    pollfd ready{m_out, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) {
      return waitMs > 0;
    }
    char buffer[512];
    const ssize_t n = ::read(m_out, buffer, sizeof(buffer));
    if (n <= 0) {
      return false;
    }
    m_pending.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  bool m_ended = false;
  std::string m_pending;
  std::vector<std::string> m_said;
};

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
  if (!scene.onWire) {  // a passed test leaves the diagnostic state itself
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
