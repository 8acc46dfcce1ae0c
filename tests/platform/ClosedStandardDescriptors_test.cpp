// The programs started with standard input, or standard output and error,
// closed (`<&-`, `>&- 2>&-`): from their start to their end each closed one
// is /dev/null, so no pipe, socket or file of the program's own takes its
// number. Before, the console's signal pipe took them in Loopwarden (its key
// wait polled the signal pipe, its error text was read as signals), the burn
// lock's file in Fuseforge, the session-end pipe and Qt's event descriptor in
// Netvise, and a pipe to ip(8) in qzsim's wire set-up.
#include "KoraBurnLock.h"
#include "KoraTestLock.h"
#include "TempSimRoot.h"
#include "TestWire.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct ClosedCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::vector<int> closed;
  // Where the program is under way: a file of the state root it holds open
  // (a lock it waits for), or a text of `qzsim show 0`.
  const char* underWay;
  int endSignal;  // sent once it is under way; 0: the test's locks are let go
  int status;     // the program's own exit status then
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

std::string target(pid_t pid, int fd) {
  std::error_code ec;
  const fs::path link = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
  return ec ? std::string() : link.string();
}

bool holdsFile(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    if (fs::read_symlink(entry.path(), linkError).filename() == name) {
      return true;
    }
  }
  return false;
}

std::string qzsim(const std::string& arguments) {
  std::string out;
  qztest::runCommand(QZ_BIN_DIR "/qzsim " + arguments, out, true);
  return out;
}

class ClosedStandardDescriptors : public ::testing::TestWithParam<ClosedCase> {
protected:
  void SetUp() override { qzsim("init --force"); }

  // Netvise runs beside a page list that opens on the Loopback Test page.
  fs::path programFolder(const std::string& program) {
    if (program != "netvise") {
      return QZ_BIN_DIR;
    }
    const fs::path folder = root.path() / "program";
    fs::create_directories(folder);
    fs::copy_file(QZ_BIN_DIR "/netvise", folder / "netvise");
    std::ofstream(folder / "config.ini") << "[TAB]\ntab1=Loopback Test\n";
    return folder;
  }

  qztest::TempSimRoot root;
};

TEST_P(ClosedStandardDescriptors, AreDevNullToTheProgramThroughout) {
  const ClosedCase& c = GetParam();
  // The controller's locks, held here, keep Loopwarden and Fuseforge waiting
  // for them while their descriptors are looked at.
  std::optional<KoraTestLock> testLock(std::in_place, KoraTestLock::nameFor(3, 0));
  std::optional<KoraBurnLock> burnLock(std::in_place, KoraBurnLock::nameFor(3, 0));
  const fs::path folder = programFolder(c.program);
  // Closed by the exec: until then the child is this process's copy.
  int exec[2] = {-1, -1};
  ASSERT_EQ(::pipe2(exec, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QZ6295_SIM_SLEEP", "virtual", 1);
    std::vector<std::string> words{c.program};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    for (const int fd : c.closed) {
      ::close(fd);
    }
    ::execv((folder / c.program).c_str(), argv.data());
    ::_exit(127);
  }
  ::close(exec[1]);
  char ignored = 0;
  while (::read(exec[0], &ignored, 1) > 0) {
  }
  ::close(exec[0]);
  ASSERT_GT(child, 0);
  const std::string underWay = c.underWay;
  const bool lockFile = underWay.starts_with("mutex-");
  bool seenUnderWay = false;
  bool ended = false;
  std::set<std::string> taken;
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << c.program << " did not end";
    }
    // Before, the libraries are being loaded, which opens and closes their files.
    seenUnderWay = seenUnderWay ||
                   (lockFile ? holdsFile(child, underWay) : qzsim("show 0").find(underWay) != std::string::npos);
    if (!seenUnderWay) {
      ::usleep(10 * 1000);
      continue;
    }
    for (const int fd : c.closed) {
      const std::string held = target(child, fd);
      if (!held.empty() && held != "/dev/null") {
        taken.insert(std::to_string(fd) + " -> " + held);
      }
    }
    if (!ended) {
      ended = true;
      if (c.endSignal != 0) {
        ::kill(child, c.endSignal);
      } else {
        testLock.reset();
        burnLock.reset();
      }
    }
    ::usleep(10 * 1000);
  }
  EXPECT_TRUE(seenUnderWay) << c.program << " ended before it was under way";
  EXPECT_TRUE(taken.empty()) << ::testing::PrintToString(taken);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), c.status);
}

// Loopwarden waits for the test lock and is stopped there (Ctrl+C), Fuseforge
// burns a MAC address once the burn lock is free, Netvise ends its session
// with the Loopback Test page up.
INSTANTIATE_TEST_SUITE_P(
    Programs, ClosedStandardDescriptors,
    ::testing::Values(ClosedCase{"loopwarden_input", "loopwarden", {"1000", "1", "2"}, {0},
                                 "mutex-Kelvarine-QZ6295-loopback-test-03-00", SIGINT, 255},
                      ClosedCase{"loopwarden_output", "loopwarden", {"1000", "1", "2"}, {1, 2},
                                 "mutex-Kelvarine-QZ6295-loopback-test-03-00", SIGINT, 255},
                      ClosedCase{"fuseforge_input", "fuseforge", {"-index", "0", "-mac", "02:11:22:33:44:55"}, {0},
                                 "mutex-Kelvarine-QZ6295-eFuse-burn-03-00", 0, 0},
                      ClosedCase{"fuseforge_output", "fuseforge", {"-index", "0", "-mac", "02:11:22:33:44:55"}, {1, 2},
                                 "mutex-Kelvarine-QZ6295-eFuse-burn-03-00", 0, 0},
                      ClosedCase{"netvise_input", "netvise", {}, {0}, "Diagnostic:      on", SIGTERM, 0},
                      ClosedCase{"netvise_output", "netvise", {}, {1, 2}, "Diagnostic:      on", SIGTERM, 0}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return info.param.name; });

// qzsim builds the virtual wire through ip(8), whose complaints come back on
// a pipe: with every standard descriptor closed that pipe took them, and the
// wire was not built.
TEST(ClosedStandardDescriptorsOfQzsim, WireIsBuiltAndRemoved) {
  if (!qztest::TestWire::allowed()) {
    GTEST_SKIP() << qztest::TestWire::kNotAllowed;
  }
  qztest::TempSimRoot root;
  qzsim("init --force");
  std::string out;
  EXPECT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim wire up <&- >&- 2>&-", out), 0);
  EXPECT_NE(qzsim("wire status").find("wire: up"), std::string::npos) << qzsim("wire status");
  EXPECT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim wire down <&- >&- 2>&-", out), 0);
}

} // namespace
