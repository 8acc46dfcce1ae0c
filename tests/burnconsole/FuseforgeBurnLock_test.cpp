// Two real fuseforge processes on one controller: a burn's checks, its
// last-write question and its burn are one step against the other burner,
// who waits, is refused after a few seconds, and takes over at once from a
// holder killed while holding.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

namespace fs = std::filesystem;

const fs::path BIN_DIR = QZ_BIN_DIR;
const char* const SUCCESS = "Success, apply LED configuration!";

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class FuseforgeBurnLock : public ::testing::Test {
protected:
  void SetUp() override {
    writeConfig(config(), 1000);
    writeConfig(otherConfig(), 2000);
  }
  static void writeConfig(const fs::path& path, int base) {
    std::string text = "[LED]\n";
    int n = 0;
    for (const char* group : {"S0", "S3", "S5"}) {
      for (const char* reg : {"A00B", "A00C", "A00D", "A00E", "A00F"}) {
        text += std::string(group) + "-" + reg + "=0x" + std::to_string(base + n++) + "\n";
      }
    }
    qztest::writeBytes(path, text);
  }
  // Every register 0 but S5's A00C.
  void writeOneRegisterConfig() const {
    std::string text = "[LED]\n";
    for (const char* group : {"S0", "S3", "S5", "Disable"}) {
      for (const char* reg : {"A00B", "A00C", "A00D", "A00E", "A00F"}) {
        const bool set = std::string(group) == "S5" && std::string(reg) == "A00C";
        text += std::string(group) + "-" + reg + (set ? "=0x0020\n" : "=0x0000\n");
      }
    }
    qztest::writeBytes(config(), text);
  }
  void TearDown() override {
    for (const pid_t child : m_children) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }

  fs::path config() const { return root.path() / "led.cfg"; }
  fs::path otherConfig() const { return root.path() / "other.cfg"; }
  fs::path output(int n) const { return root.path() / ("out" + std::to_string(n) + ".txt"); }

  std::string shell(const std::string& command) {
    std::string out;
    qztest::runCommand(command, out, true);
    return out;
  }
  std::string qzsim(const std::string& args) { return shell((BIN_DIR / "qzsim").string() + " " + args); }

  // fuseforge -index 0 <args> -file <config>, its output in output(n), its
  // standard input `input` (a descriptor) or /dev/null.
  pid_t start(int n, std::vector<std::string> args, int input = -1) {
    args.insert(args.begin(), {"fuseforge", "-index", "0"});
    args.insert(args.end(), {"-file", config().string()});
    const pid_t child = ::fork();
    if (child == 0) {
      const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
      const int out = ::open(output(n).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      std::vector<char*> argv;
      for (std::string& arg : args) {
        argv.push_back(arg.data());
      }
      argv.push_back(nullptr);
      ::execv((BIN_DIR / "fuseforge").c_str(), argv.data());
      ::_exit(127);
    }
    m_children.push_back(child);
    return child;
  }

  int finish(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    std::erase(m_children, child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Waits (generously: the machine may be busy) until output n holds `part`.
  bool awaitOutput(int n, const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(output(n)) && qztest::readBytes(output(n)).find(part) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  qztest::TempSimRoot root;
  std::vector<pid_t> m_children;
};

// Run one after the other, the second would ask the last-write question and
// be refused for the end of its input; started together, they must do the
// same. A file that sets one register makes a block small enough for the
// patch items, where a burner that decided on the table as it was before the
// other's burn would burn a second block unasked.
TEST_F(FuseforgeBurnLock, TwoLedBurnersStartedTogetherSpendOneWrite) {
  for (const bool sparse : {false, true}) {
    if (sparse) {
      writeOneRegisterConfig();
    }
    for (int round = 0; round < 40; ++round) {
      qzsim("init --force");
      const pid_t first = start(1, {"-ledapp"});
      const pid_t second = start(2, {"-ledapp"});
      const int statuses = finish(first) + finish(second);
      const std::string outputs = qztest::readBytes(output(1)) + qztest::readBytes(output(2));
      EXPECT_NE(qzsim("show 0").find("LED blocks:      1 of 2 burned"), std::string::npos)
          << (sparse ? "one register" : "every register") << ", round " << round;
      EXPECT_EQ(occurrences(outputs, SUCCESS), 1u) << outputs;
      EXPECT_EQ(occurrences(outputs, "Warning, There is only one opportunity left"), 1u) << outputs;
      EXPECT_EQ(statuses, 1) << outputs;  // 0 for the burn, 1 for the declined question
      if (HasFailure()) {
        return;
      }
    }
  }
}

TEST_F(FuseforgeBurnLock, ASecondBurnerIsRefusedWhileTheFirstHoldsAndTakesOverWhenItIsKilled) {
  qzsim("init");
  ASSERT_NE(shell((BIN_DIR / "fuseforge").string() + " -ledapp -confirm -file " + otherConfig().string()).find(SUCCESS),
            std::string::npos);
  // The holder sits at the last-write question, its input open and silent.
  int silent[2];
  ASSERT_EQ(::pipe(silent), 0);
  const pid_t holder = start(1, {"-ledapp"}, silent[0]);
  ::close(silent[0]);
  ASSERT_TRUE(awaitOutput(1, "Warning, There is only one opportunity left")) << qztest::readBytes(output(1));
  const std::string before = qzsim("show 0");

  EXPECT_EQ(finish(start(2, {"-mac", "02:11:22:33:44:55"})), 255);
  EXPECT_NE(qztest::readBytes(output(2)).find("Error, another program is burning device(index=0), try again later!\n"
                                              "Operation failed=-1!\n"),
            std::string::npos)
      << qztest::readBytes(output(2));
  EXPECT_EQ(qzsim("show 0"), before);

  const pid_t successor = start(3, {"-ledapp", "-confirm"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(holder, SIGKILL);
  EXPECT_EQ(finish(holder), -1);
  EXPECT_EQ(finish(successor), 0) << qztest::readBytes(output(3));
  EXPECT_NE(qztest::readBytes(output(3)).find("Success, verify LED setting pass!"), std::string::npos);
  EXPECT_NE(qzsim("show 0").find("LED blocks:      2 of 2 burned"), std::string::npos);
  ::close(silent[1]);
}

} // namespace
