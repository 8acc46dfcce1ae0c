// Two real fuseforge processes on one controller: a burn's checks, its
// last-write question and its burn are one step against the other burner,
// who waits, is refused after a few seconds, and takes over at once from a
// holder killed while holding.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "TempSimRoot.h"

namespace {

namespace fs = std::filesystem;

const fs::path BIN_DIR = QZ_BIN_DIR;
const char* const SUCCESS = "Success, apply LED configuration!";
// The lock file of controller 0 (bus 3, device 0, function 0) in the root's objects folder.
const char* const LOCK_FILE = "mutex-Kelvarine-QZ6295-eFuse-burn-03-00";

// What a folder holds, each entry with its size, links not followed.
std::vector<std::pair<std::string, uintmax_t>> listing(const fs::path& folder) {
  std::vector<std::pair<std::string, uintmax_t>> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    entries.emplace_back(entry.path().string(), entry.is_regular_file() && !entry.is_symlink() ? entry.file_size() : 0);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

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

// The state root may be one that others can write (a root under /tmp), and
// the lock file is emptied and written by its holder: whatever sits where the
// lock goes and is not the root's own file (a link to someone's file, a link
// to nowhere, an objects folder that is a link, a folder) refuses the burn,
// naming the lock and why; nothing is burned and nothing outside the root is
// made or changed.
TEST_F(FuseforgeBurnLock, ALockThatIsNotTheRootsOwnFileRefusesTheBurn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& objects, const fs::path& outside)> plant;
    const char* told;  // on standard error, after the path
  };
  const Case cases[] = {
      {"a link to another file",
       [](const fs::path& objects, const fs::path& outside) {
         qztest::writeBytes(outside / "victim", "data\n");
         fs::create_directories(objects);
         fs::create_symlink(outside / "victim", objects / LOCK_FILE);
       },
       "is a symbolic link"},
      {"a link to nowhere",
       [](const fs::path& objects, const fs::path& outside) {
         fs::create_directories(objects);
         fs::create_symlink(outside / "made", objects / LOCK_FILE);
       },
       "is a symbolic link"},
      {"the objects folder a link",
       [](const fs::path& objects, const fs::path& outside) { fs::create_directory_symlink(outside, objects); },
       "is a symbolic link, not the root's own folder"},
      {"a folder in the lock file's place",
       [](const fs::path& objects, const fs::path&) { fs::create_directories(objects / LOCK_FILE); },
       "Is a directory"},
      {"a second name of another file",
       [](const fs::path& objects, const fs::path& outside) {
         qztest::writeBytes(outside / "victim", "data\n");
         fs::create_directories(objects);
         fs::create_hard_link(outside / "victim", objects / LOCK_FILE);
       },
       "has another name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzsim("init --force");
    fs::remove_all(root.path() / "objects");
    const qztest::TempDir outside;
    c.plant(root.path() / "objects", outside.path());
    const std::string before = qzsim("show 0");
    const auto outsideBefore = listing(outside.path());
    std::string out;
    const int status = qztest::runCommand((BIN_DIR / "fuseforge").string() + " -index 0 -mac 02:11:22:33:44:55 2>" +
                                              (root.path() / "err.txt").string(),
                                          out);
    EXPECT_EQ(status, 255);
    EXPECT_NE(out.find("Error, lock device(index=0) for burning failed! "
                       "Global\\Kelvarine-QZ6295-eFuse-burn-03-00: Access is denied.\n"
                       "Operation failed=-1!\n"),
              std::string::npos)
        << out;
    const std::string told = qztest::readBytes(root.path() / "err.txt");
    EXPECT_NE(told.find((root.path() / "objects").string()), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(qzsim("show 0"), before);
    EXPECT_EQ(listing(outside.path()), outsideBefore);
    fs::remove_all(root.path() / "objects");
  }
}

// A lock that cannot be made for a reason of the system's own says that
// reason: an objects folder nobody may write (immutable, or for a user who
// is not root, without write permission).
TEST_F(FuseforgeBurnLock, ALockThatCannotBeMadeSaysTheSystemsReason) {
  qzsim("init");
  const fs::path objects = root.path() / "objects";
  fs::create_directories(objects);
  const bool root_ = ::geteuid() == 0;
  if (root_ ? shell("chattr +i " + objects.string() + " && echo done") != "done\n"
            : (fs::permissions(objects, fs::perms::owner_read | fs::perms::owner_exec), false)) {
    GTEST_SKIP() << "no immutable folders here";
  }
  std::string out;
  const int status =
      qztest::runCommand((BIN_DIR / "fuseforge").string() + " -index 0 -mac 02:11:22:33:44:55 2>/dev/null", out);
  if (root_) {
    shell("chattr -i " + objects.string());
  } else {
    fs::permissions(objects, fs::perms::owner_all);
  }
  EXPECT_EQ(status, 255);
  EXPECT_NE(out.find("Error, lock device(index=0) for burning failed! "
                     "Global\\Kelvarine-QZ6295-eFuse-burn-03-00: Access is denied.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
}

// The file a burn takes its values from is read before the lock is taken,
// and one that is no regular file (a FIFO nobody writes, a folder) is refused
// at once, as the file of a simulation is: no burner waits on a file while it
// keeps every other burner out, and no folder reads as a file without keys.
TEST_F(FuseforgeBurnLock, AFileThatIsNoRegularFileIsRefusedWithoutHoldingTheLock) {
  qzsim("init");
  const fs::path fifo = root.path() / "led.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = root.path() / "led.folder";
  fs::create_directory(folder);
  for (const fs::path& file : {fifo, folder}) {
    for (const char* command : {"-ledapp -confirm", "-ssid", "-ledsim"}) {
      SCOPED_TRACE(file.filename().string() + " " + command);
      std::string out;
      const int status = qztest::runCommand("timeout 20 " + (BIN_DIR / "fuseforge").string() + " -index 0 " +
                                                command + " -file " + file.string(),
                                            out);
      EXPECT_EQ(status, 255) << "124: it waited on the FIFO";
      EXPECT_NE(out.find("Error, config file " + file.string() + " is not a regular file!\n"
                         "Error, initialize config file failed=-4\nOperation failed=-1!\n"),
                std::string::npos)
          << out;
    }
  }
  EXPECT_NE(qzsim("show 0").find("Patch items:     0 used"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(root.path() / "system32" / "drivers"));
}

// A file read before the lock is not read again: what the user is asked
// about and what is burned come from one reading, made before the question.
TEST_F(FuseforgeBurnLock, TheFileIsReadBeforeTheLockIsTaken) {
  qzsim("init");
  EXPECT_EQ(finish(start(1, {"-ledapp"})), 0) << qztest::readBytes(output(1));  // the first block: no question
  // The second burn stops at the last-write question; the file changes meanwhile.
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  writeConfig(config(), 3000);
  const pid_t asking = start(2, {"-ledapp"}, answer[0]);
  ::close(answer[0]);
  ASSERT_TRUE(awaitOutput(2, "Warning, There is only one opportunity left")) << qztest::readBytes(output(2));
  writeConfig(config(), 4000);
  ASSERT_EQ(::write(answer[1], "y", 1), 1);
  ::close(answer[1]);
  EXPECT_EQ(finish(asking), 0) << qztest::readBytes(output(2));
  EXPECT_NE(qzsim("show 0").find("S0:      0x3000"), std::string::npos) << qzsim("show 0");
}

} // namespace
