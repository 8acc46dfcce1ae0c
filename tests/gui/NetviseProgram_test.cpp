// The netvise program as a user starts it from a terminal.
#include "OtherTester.h"
#include "TempSimRoot.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The loopback engine lists the capture adapters when the Loopback Test page
// starts. A Windows window program has no console to print that listing on:
// it goes to the debug output, never to the terminal.
TEST(NetviseProgram, AdapterListingGoesToTheDebugOutputNotTheTerminal) {
  qztest::TempSimRoot root;
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true), 0) << out;
  // The program beside a page list that opens on the Loopback Test page.
  const fs::path folder = root.path() / "program";
  fs::create_directories(folder);
  fs::copy_file(QZ_BIN_DIR "/netvise", folder / "netvise");
  std::ofstream(folder / "config.ini") << "[TAB]\ntab1=Loopback Test\n";
  const fs::path debugLog = root.path() / "debug.log";
  const fs::path terminal = root.path() / "terminal.txt";

  // Runs until the listing reached the debug output (at most a minute), then ends it.
  const std::string command = "cd '" + folder.string() + "' && QT_QPA_PLATFORM=offscreen QZ6295_DEBUG_LOG='" +
                              debugLog.string() + "' ./netvise >'" + terminal.string() +
                              "' 2>&1 & pid=$!; for i in $(seq 600); do grep -q 'Network Device 1 : ' '" +
                              debugLog.string() + "' 2>/dev/null && break; sleep 0.1; done; kill $pid; wait $pid";
  qztest::runCommand(command, out, true);

  EXPECT_NE(readFile(debugLog).find("Network Device 1 : "), std::string::npos) << readFile(debugLog);
  EXPECT_EQ(readFile(terminal).find("Network Device"), std::string::npos) << readFile(terminal);
}

std::string show(int controller) {
  std::string out;
  qztest::runCommand(QZ_BIN_DIR "/qzsim show " + std::to_string(controller), out, true);
  return out;
}

struct SessionEndCase {
  const char* name;
  int signal;
  bool debugIntoClosedPipe;  // the debug output on standard error, whose reader has gone
  bool otherTesting = false;  // another program tests the controller when the session ends
};

void PrintTo(const SessionEndCase& c, std::ostream* out) { *out << c.name; }

class NetviseSessionEnd : public ::testing::TestWithParam<SessionEndCase> {};

// The session ends under Netvise (logout, shutdown, its terminal closed)
// while its Loopback Test page holds the driver in its diagnostic state: the
// window closes as by its close button, the page gives the controller back
// and the program ends at once with 0. Before, SIGTERM and SIGHUP killed it
// (143, 129) with the diagnostic state on; and with its debug output on a
// pipe whose reader had gone, its first line killed it (SIGPIPE). While
// another program tests the controller the page leaves the diagnostic state
// to that test, and it looks at the test lock once: it used to wait 3 s for
// it, with the window frozen.
TEST_P(NetviseSessionEnd, ClosesTheWindowAndRestoresTheController) {
  const SessionEndCase& c = GetParam();
  qztest::TempSimRoot root;
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 1 --force", out, true), 0) << out;
  const fs::path folder = root.path() / "program";
  fs::create_directories(folder);
  fs::copy_file(QZ_BIN_DIR "/netvise", folder / "netvise");
  std::ofstream(folder / "config.ini") << "[TAB]\ntab1=Loopback Test\n";
  int closedPipe[2] = {-1, -1};
  ASSERT_EQ(::pipe(closedPipe), 0);
  ::close(closedPipe[0]);
  const pid_t child = ::fork();
  if (child == 0) {
    // As a shell starts it: SIGPIPE and the other signals at their defaults.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (c.debugIntoClosedPipe) {
      ::setenv("QZ6295_DEBUG_LOG", "-", 1);
      ::dup2(closedPipe[1], STDERR_FILENO);
    }
    ::execl("./netvise", "netvise", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(closedPipe[1]);
  ASSERT_GT(child, 0);
  bool diagnostic = false;
  for (int i = 0; i < 600 && !diagnostic; ++i) {
    diagnostic = show(0).find("Diagnostic:      on") != std::string::npos;
    int status = 0;
    if (!diagnostic && ::waitpid(child, &status, WNOHANG) == child) {
      FAIL() << "netvise ended before its page was up, status " << status;
    }
    ::usleep(100 * 1000);
  }
  EXPECT_TRUE(diagnostic);
  std::optional<OtherTester> other;
  if (c.otherTesting) {
    other.emplace();
    ASSERT_TRUE(other->held());
  }
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(child, c.signal);
  int status = -1;
  while (::waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() - signalled > std::chrono::seconds(30)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "netvise did not end";
    }
    ::usleep(20 * 1000);
  }
  const auto took = std::chrono::steady_clock::now() - signalled;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_NE(show(0).find(c.otherTesting ? "Diagnostic:      on" : "Diagnostic:      off"), std::string::npos) << show(0);
}

INSTANTIATE_TEST_SUITE_P(Signals, NetviseSessionEnd,
                         ::testing::Values(SessionEndCase{"terminate", SIGTERM, false},
                                           SessionEndCase{"hang_up", SIGHUP, false},
                                           SessionEndCase{"terminate_debug_into_closed_pipe", SIGTERM, true},
                                           SessionEndCase{"terminate_while_another_program_tests", SIGTERM, false, true}),
                         [](const ::testing::TestParamInfo<SessionEndCase>& info) { return info.param.name; });

} // namespace
