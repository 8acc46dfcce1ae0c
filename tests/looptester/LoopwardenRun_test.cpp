// The loopwarden program end to end: every mode on the virtual wire, retries
// through a controller restart, the final failure, the loss tolerance, the
// exit statuses, the verbose line sequences and the colours.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ChildOutput.h"
#include "KoraTestLock.h"
#include "LoopwardenRunner.h"
#include "TempDir.h"

namespace {

using lwtest::count;
using lwtest::inOrder;
using lwtest::qzsim;

constexpr const char* BANNER = "Kelvarine PCIE Gigabit Ethernet Card Loopback Test Tool v1.0.0.\n";
constexpr int STATUS_TEST_FAILED = 255;  // -1 in the low 8 bits

std::string hundredDots() { return std::string(100, '.'); }

// What a run must leave behind whatever its outcome: ASPM as it was (bits 1:0
// = 2 on a fresh controller) and the driver out of its diagnostic state.
void expectRestored(const std::string& show) {
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000002")) << show;
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      off")) << show;
}

// --- without a wire -------------------------------------------------------

class LoopwardenStartTest : public lwtest::ControllerFixture {};

TEST_F(LoopwardenStartTest, UsageWithoutArgumentsOrWithHelpTouchesNothing) {
  for (const char* arguments : {"", "-h"}) {
    const lwtest::RunResult result = run(arguments);
    EXPECT_EQ(0, result.status) << arguments;
    const std::string program = lwtest::binary("loopwarden");
    EXPECT_EQ(std::string(BANNER) + program + " [-h]\t\t\t\t- Display this list.\n" + program +
                  " <auto|1000|100|10> [number]\t- Loopback for 1000M/100M/10M or automatically test all speeds.\n",
              result.out);
  }
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("PHY writes (oldest first): none")) << show;
  expectRestored(show);
}

TEST_F(LoopwardenStartTest, NoControllerEndsWithOne) {
  qzsim("set 0 description \"Network controller\"");
  const lwtest::RunResult result = run("1000");
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(std::string(BANNER) + "Detected NO QZ NIC present.\n", result.out);
}

TEST_F(LoopwardenStartTest, MakerNameInAnotherCaseIsNoController) {
  qzsim("set 0 description \"KELVARINE QZ6295 PCI-E Gigabit Ethernet Controller\"");
  EXPECT_EQ(1, run("1000").status);
}

TEST_F(LoopwardenStartTest, NoDriverLinkEndsWithTwoAfterEnterOrEndOfInput) {
  qzsim("set 0 link-index none");
  const std::string expected = std::string(BANNER) +
                               "cannot open device, error=2, \n"
                               "Errno 2: The system cannot find the file specified.\r\n\n"
                               "Cannot open device, please make sure driver loaded and 'Run as Administrator'.\n"
                               "Press Enter to exit!\n";
  const std::string enter = (root.path() / "enter.txt").string();
  ASSERT_EQ(0, std::system(("printf '\\n' >" + enter).c_str()));
  for (const std::string& input : {std::string("</dev/null"), "<" + enter}) {
    const lwtest::RunResult result = run("1000", input);
    EXPECT_EQ(2, result.status) << input;
    EXPECT_EQ(expected, result.out) << input;
  }
}

struct RefusalCase {
  const char* name;
  const char* arguments;
  const char* said;  // after the banner; empty: the usage text
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.arguments; }

class LoopwardenRefusalTest : public LoopwardenStartTest, public ::testing::WithParamInterface<RefusalCase> {};

// A run that cannot start changes nothing on the controller, ends with 1 and
// names the argument that stopped it, an empty one as "", and the modes it
// takes: before, only the banner was printed, then an empty count was named
// as nothing ("not !") and "phy" was missing from the modes.
TEST_P(LoopwardenRefusalTest, NamesTheRefusedArgumentAndChangesNothing) {
  const RefusalCase& c = GetParam();
  qzsim("set 0 cfg.0x80 0x3");
  const lwtest::RunResult result = run(c.arguments);
  EXPECT_EQ(1, result.status);
  std::string said = c.said;
  if (said.empty()) {
    const std::string program = lwtest::binary("loopwarden");
    said = program + " [-h]\t\t\t\t- Display this list.\n" + program +
           " <auto|1000|100|10> [number]\t- Loopback for 1000M/100M/10M or automatically test all speeds.\n";
  }
  EXPECT_EQ(std::string(BANNER) + said, result.out);
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000003")) << show;
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      off")) << show;
  EXPECT_NE(std::string::npos, show.find("PHY writes (oldest first): none")) << show;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LoopwardenRefusalTest,
    ::testing::Values(
        RefusalCase{"unknown_word", "foo", "Error, mode foo is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"unknown_speed", "1001", "Error, mode 1001 is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"capital_letters", "AUTO", "Error, mode AUTO is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"capital_with_count", "Auto 3", "Error, mode Auto is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"wide_text", "\xE6\xB5\x8B\xE8\xAF\x95",
                    "Error, mode \xE6\xB5\x8B\xE8\xAF\x95 is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"long_option", "--help", ""}, RefusalCase{"option_with_count", "-h 3", ""},
        RefusalCase{"slash_option", "'/?'", ""},
        RefusalCase{"zero_count", "1000 0", "Error, the number of tests must be 1 or more, not 0!\n"},
        RefusalCase{"negative_count", "1000 -5", "Error, the number of tests must be 1 or more, not -5!\n"},
        RefusalCase{"no_number", "1000 abc", "Error, the number of tests must be 1 or more, not abc!\n"},
        RefusalCase{"count_below_32_bits", "100 -4294967297",
                    "Error, the number of tests must be 1 or more, not -4294967297!\n"},
        RefusalCase{"bad_count_of_phy", "phy x", "Error, the number of tests must be 1 or more, not x!\n"},
        RefusalCase{"mode_named_first", "fast 0", "Error, mode fast is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"empty_mode", "''", "Error, mode \"\" is not one of 1000, 100, 10, auto, test, phy!\n"},
        RefusalCase{"empty_count", "phy ''", "Error, the number of tests must be 1 or more, not \"\"!\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The refusal is red on a terminal, as every failure of the program.
TEST_F(LoopwardenStartTest, RefusalIsRedOnATerminal) {
  if (!qztest::terminalAvailable()) {
    GTEST_SKIP() << "SKIPPED: no pseudo-terminal on this machine";
  }
  const std::string command = prefix() + lwtest::binary("loopwarden") + " fast </dev/null";
  const std::string terminal = qztest::childOutput(qztest::Sink::Terminal, STDOUT_FILENO, [&] {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  });
  EXPECT_NE(std::string::npos, terminal.find("\x1b[0;91mError, mode fast is not one of")) << terminal;
}

struct CountCase {
  const char* name;
  const char* text;
  const char* number;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.text; }

class LoopwardenCountTest : public LoopwardenStartTest, public ::testing::WithParamInterface<CountCase> {};

// The count is the C runtime's atol into Windows' 32-bit long: a number too
// large for it is held at the largest, not cut to its low bits.
TEST_P(LoopwardenCountTest, IsReadAsA32BitLong) {
  const CountCase& c = GetParam();
  const lwtest::RunResult result = run(std::string("1000 ") + c.text + " 1");
  EXPECT_NE(std::string::npos,
            result.out.find(std::string("1.Cable loopback test start, test mode 1000, total test number ") + c.number +
                            ".\n"))
      << result.out;
}

INSTANTIATE_TEST_SUITE_P(Counts, LoopwardenCountTest,
                         ::testing::Values(CountCase{"far_beyond_32_bits", "4294967297", "2147483647"},
                                           CountCase{"just_beyond_32_bits", "2147483648", "2147483647"},
                                           CountCase{"sign_and_trailing_text", "+12x", "12"}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// --- on the wire ----------------------------------------------------------

class LoopwardenWireTest : public lwtest::WireFixture {};

struct ModeCase {
  const char* mode;
  const char* cable;
  std::vector<std::string> passLines;
  bool phyCleanup;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode << " with cable " << c.cable; }

class LoopwardenModeTest : public LoopwardenWireTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LoopwardenModeTest, PassesAndRestoresWhatItChanged) {
  const ModeCase& c = GetParam();
  qzsim(std::string("set 0 cable ") + c.cable);
  qzsim("clock advance 1000");  // past the link delay: "test" reads the link as it runs
  const lwtest::RunResult result = run(std::string(c.mode) + " 1 0");
  EXPECT_EQ(0, result.status) << result.out;
  std::string expected = std::string(BANNER) + "Verbose mode, 0\n";
  for (const std::string& line : c.passLines) {
    expected += line;
  }
  EXPECT_EQ(expected, result.out);
  const std::string show = qzsim("show 0");
  expectRestored(show);
  // The cable sub-tests leave the PHY's extended settings as they found them;
  // "test" and "phy" never changed them.
  EXPECT_EQ(c.phyCleanup, show.find("1F=E812") != std::string::npos) << show;
  EXPECT_EQ(c.phyCleanup, show.find("1F=6812") != std::string::npos) << show;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LoopwardenModeTest,
    ::testing::Values(ModeCase{"auto", "loopback", {"Pass 1000M bps!\n", "Pass 100M bps!\n", "Pass 10M bps!\n"}, true},
                      ModeCase{"1000", "loopback", {"Pass 1000M bps!\n"}, true},
                      ModeCase{"100", "loopback", {"Pass 100M bps!\n"}, true},
                      ModeCase{"10", "loopback", {"Pass 10M bps!\n"}, true},
                      // "test" runs at the speed the link has: a partner that tops out at 100.
                      ModeCase{"test", "partner 100", {"Pass 100M bps!\n"}, false},
                      // Nothing on the port: only the PHY's internal loopback carries frames.
                      ModeCase{"phy", "none", {"Pass 1000M bps!\n"}, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string("mode_") + info.param.mode; });

TEST_F(LoopwardenWireTest, VerboseLevelOnePrintsTheStepsOfEachSubTest) {
  const lwtest::RunResult result = run("1000 1 1");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::string(BANNER) +
                "Verbose mode, 1\n"
                "1.Cable loopback test start, test mode 1000, total test number 1.\n"
                "2.Initialize cable loopback, done.\n"
                "3.Config to speed 1000Mbps for test     1 of     1.\n"
                "4.Check device, done.\n"
                "5.Tx/Rx packets" +
                hundredDots() +
                "\n6.Verify packets...done.\n"
                "Pass 1000M bps!\n"
                "7.Cleanup Ephy config for loopback test, done.\n",
            result.out);
}

TEST_F(LoopwardenWireTest, VerboseLevelTwoAddsRegisterDumpsAndTheRetryCount) {
  const lwtest::RunResult result = run("100 1 2");
  EXPECT_EQ(0, result.status);
  std::string missing;
  EXPECT_TRUE(inOrder(result.out,
                      {BANNER, "Verbose mode, 2\n", "1.Cable loopback test start, test mode 100, total test number 1.\n",
                       "2.Initialize cable loopback, done.\n", "3.Config to speed 100Mbps for test     1 of     1.\n",
                       "\nRead PHY EXT reg 0x27=6812\nRead PHY EXT reg 0x0A=3A18\nRead PHY reg 0x00=2100\n",
                       "Read PHY reg 0x01=", "Read GMAC reg 0x1004=", "Read GMAC reg 0x1188=",
                       "4.Check device, done.\n5.Tx/Rx packets" + hundredDots() + "\n6.Verify packets...done.\n",
                       "Pass 100M bps!\n", "7.Cleanup Ephy config for loopback test, done.\n", "hasRetryCount=0\n"},
                      missing))
      << "missing: " << missing << "\n" << result.out;
}

TEST_F(LoopwardenWireTest, AutoTwiceAnnouncesEachSpeedOnlyInTheFirstIteration) {
  const lwtest::RunResult result = run("auto 2 1");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(3u, count(result.out, "1.Cable loopback test start, test mode auto, total test number 2.\n"));
  EXPECT_EQ(2u, count(result.out, "3.Config to speed 10Mbps for test     2 of     2.\n") +
                    count(result.out, "3.Config to speed 10Mbps for test     1 of     2.\n"));
  EXPECT_EQ(6u, count(result.out, "Pass "));
}

TEST_F(LoopwardenWireTest, RetryRecoversAfterOneRestart) {
  // One failed PHY write spoils the first preparation; the restart starts afresh.
  qzsim("fault 0 0x12C858 --nth 1");
  const lwtest::RunResult result = run("100 1 2");
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ(1u, count(result.out, "Warning, Failed 100M bps! Retry again!\n"));
  EXPECT_EQ(2u, count(result.out, "2.Initialize cable loopback, done.\n"));
  std::string missing;
  EXPECT_TRUE(inOrder(result.out, {"Warning, Failed 100M bps! Retry again!\n", "Pass 100M bps!\n", "hasRetryCount=1\n"},
                      missing))
      << "missing: " << missing << "\n" << result.out;
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("driver start 2")) << show;
  expectRestored(show);
}

TEST_F(LoopwardenWireTest, PlugOutFailsFinallyAfterTwoRestartsAndRestores) {
  qzsim("set 0 cable none");
  const lwtest::RunResult result = run("1000 1 0");
  EXPECT_EQ(STATUS_TEST_FAILED, result.status);
  EXPECT_EQ(std::string(BANNER) + "Verbose mode, 0\nFailed 1000M bps!\n", result.out);
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("driver start 3")) << show;
  expectRestored(show);
}

// A controller that does not come back after the restart fails every later
// step; the run still ends with the failure line and its exit status.
TEST_F(LoopwardenWireTest, ControllerLostInTheRestartFailsTheRun) {
  qzsim("fault 0 0x12C858 --nth 1");
  qzsim("fault 0 enable");
  const lwtest::RunResult result = run("10 1 2");
  EXPECT_EQ(STATUS_TEST_FAILED, result.status);
  std::string missing;
  EXPECT_TRUE(inOrder(result.out,
                      {"Warning, Failed 10M bps! Retry again!\n", "cannot open device, error=",
                       "Warning, Failed 10M bps! Retry again!\n", "Failed 10M bps!\n",
                       "write_back_aspm_cfg_reg failed!\n", "ioctlDiagEnd failed!\n",
                       "7.Failed to cleanup Ephy config for loopback test.\n", "hasRetryCount=2\n"},
                      missing))
      << "missing: " << missing << "\n" << result.out;
}

TEST_F(LoopwardenWireTest, AutoStopsAtTheThirdFailureOfAnIteration) {
  qzsim("set 0 cable none");
  const lwtest::RunResult result = run("auto 1 1");
  EXPECT_EQ(STATUS_TEST_FAILED, result.status);
  EXPECT_EQ(1u, count(result.out, "Failed 1000M bps!\n"));
  EXPECT_EQ(0u, count(result.out, "Config to speed 100Mbps"));
  EXPECT_NE(std::string::npos, result.out.find("7.Cleanup Ephy config for loopback test, done.\n")) << result.out;
}

struct LossCase {
  int dropped;
  bool retried;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.dropped << " frames lost"; }

class LoopwardenLossTest : public LoopwardenWireTest, public ::testing::WithParamInterface<LossCase> {};

// One lost frame in twenty fails a sub-test; fewer pass it with a warning.
TEST_P(LoopwardenLossTest, ToleratesFewerThanOneInTwenty) {
  const LossCase c = GetParam();
  qzsim("wire drop " + std::to_string(c.dropped));
  const lwtest::RunResult result = run("1000 1 2");
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ(static_cast<size_t>(c.dropped), count(result.out, "recieve loopback data fail, has received "));
  EXPECT_EQ(c.retried ? 1u : 0u, count(result.out, "Warning, Failed 1000M bps! Retry again!\n")) << result.out;
  if (c.retried) {
    EXPECT_NE(std::string::npos, result.out.find("hasRetryCount=1\n"));
  } else {
    EXPECT_NE(std::string::npos, result.out.find("Warning, recvCount(" + std::to_string(100 - c.dropped) +
                                                 ") != pAppAdapter->LoopCount(100)\n"))
        << result.out;
    EXPECT_NE(std::string::npos, result.out.find("hasRetryCount=0\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Losses, LoopwardenLossTest,
                         ::testing::Values(LossCase{1, false}, LossCase{4, false}, LossCase{5, true}),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                           return "dropped_" + std::to_string(info.param.dropped);
                         });

TEST_F(LoopwardenWireTest, ChangedFramesCountAsNotReceived) {
  qzsim("wire corrupt 5");
  const lwtest::RunResult result = run("1000 1 2");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(5u, count(result.out, "cmpPackets failed, Length="));
  EXPECT_EQ(1u, count(result.out, "Retry again!"));
}

// Where a signal meets a run: once the driver is in its diagnostic state, or
// once the output holds a text; once, or every millisecond from then to the
// program's end.
struct Moment {
  std::string printed;  // empty: the diagnostic state
  int afterMs = 0;
  bool repeated = false;
  bool waitingForTestLock = false;  // instead: while it waits for the test lock
};

// True while the process, loopwarden by then, holds the controller's test
// lock file open.
bool holdsTestLockFile(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (std::filesystem::read_symlink(process + "/exe", ec).filename() != "loopwarden") {
    return false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError).filename() ==
        "mutex-Kelvarine-QZ6295-loopback-test-03-00") {
      return true;
    }
  }
  return false;
}

// A run that is ended from outside while it is under way.
class LoopwardenInterruptibleTest : public LoopwardenWireTest {
protected:
  struct Ending {
    int status = -1;  // as waitpid gives it; -1 when the run did not end
    std::string out;
    std::chrono::milliseconds afterSignal{0};  // from the signal to the end
  };

  // Starts loopwarden with the arguments under the environment's settings,
  // sends it the signal at the moment given and waits for its end, at most
  // `limit`. A held keyboard is a pipe that never brings a key; otherwise
  // standard input is at its end.
  Ending interrupt(const std::string& environment, const std::string& arguments, int signal, const Moment& at = Moment(),
                   bool heldKeyboard = false, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const std::string output = (root.path() / "interrupted.txt").string();
    const std::string command = "exec env " + environment + lwtest::binary("loopwarden") + " " + arguments + " >" +
                                output + " 2>&1" + (heldKeyboard ? "" : " </dev/null");
    int keyboard[2] = {-1, -1};
    if (::pipe(keyboard) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(keyboard[0], STDIN_FILENO);
      ::close(keyboard[1]);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(keyboard[0]);
    Ending ending;
    if (child < 0) {
      ::close(keyboard[1]);
      ADD_FAILURE() << "cannot start loopwarden";
      return ending;
    }
    bool ready = false;
    for (int i = 0; i < 600 && !ready; ++i) {
      ready = at.waitingForTestLock ? holdsTestLockFile(child)
              : at.printed.empty()   ? qzsim("show 0").find("Diagnostic:      on") != std::string::npos
                                     : fileText(output).find(at.printed) != std::string::npos;
      if (!ready) {
        ::usleep(50 * 1000);
      }
    }
    EXPECT_TRUE(ready) << fileText(output);
    ::usleep(at.afterMs * 1000);
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(child, signal);
    ending.status = waitForExit(child, limit, at.repeated ? signal : 0);
    ending.afterSignal =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    ::close(keyboard[1]);
    ending.out = fileText(output);
    return ending;
  }

private:
  static std::string fileText(const std::string& path) {
    std::string text;
    qztest::runCommand("cat " + path, text);
    return text;
  }

  // Waits for the child's end, at most `limit`, sending it the signal (when
  // not 0) again and again; its status, or -1.
  static int waitForExit(pid_t child, std::chrono::seconds limit, int signal) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {
        return status;
      }
      if (signal != 0) {
        ::kill(child, signal);
      }
      ::usleep(signal != 0 ? 1000 : 100 * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
};

// The run ended as a final failure ends it, through the restore, and the
// program itself gave the exit status.
void expectEndedThroughTheRestore(int status, const std::string& out) {
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << out;
  EXPECT_EQ(STATUS_TEST_FAILED, WEXITSTATUS(status)) << out;
  std::string missing;
  EXPECT_TRUE(inOrder(out, {"Failed 1000M bps!\n", "7.Cleanup Ephy config for loopback test, done.\n"}, missing))
      << "missing: " << missing << "\n" << out;
}

struct InterruptCase {
  const char* name;
  int signal;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenInterruptTest : public LoopwardenInterruptibleTest,
                                public ::testing::WithParamInterface<InterruptCase> {};

// Ctrl+C and Ctrl+Break (SIGINT and SIGTERM here) end a run the way its final
// failure does: the controller gets back ASPM, the PHY's settings and the
// driver's normal state, and the exit status says that the test failed.
TEST_P(LoopwardenInterruptTest, EndsTheRunThroughTheRestore) {
  const Ending ending = interrupt(prefix(), "1000 100000 1", GetParam().signal);
  expectEndedThroughTheRestore(ending.status, ending.out);
  const std::string show = qzsim("show 0");
  expectRestored(show);
  EXPECT_NE(std::string::npos, show.find("1F=E812")) << show;
}

INSTANTIATE_TEST_SUITE_P(Interrupts, LoopwardenInterruptTest,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"ctrl_break", SIGTERM}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

class LoopwardenLockWaitInterruptTest : public LoopwardenInterruptibleTest,
                                        public ::testing::WithParamInterface<InterruptCase> {};

// Ctrl+C, Ctrl+Break or a closing while the run waits for another program's
// test: it ends with the failure status, says why, and has changed nothing.
// Before, it ended with the banner alone.
TEST_P(LoopwardenLockWaitInterruptTest, SaysTheRunWasStoppedWhileWaiting) {
  const KoraTestLock other(KoraTestLock::nameFor(3, 0));
  ASSERT_TRUE(other.held());
  Moment waiting;
  waiting.waitingForTestLock = true;
  const Ending ending = interrupt(prefix(), "1000 1 0", GetParam().signal, waiting);
  ASSERT_TRUE(WIFEXITED(ending.status)) << ending.out;
  EXPECT_EQ(STATUS_TEST_FAILED, WEXITSTATUS(ending.status));
  EXPECT_EQ(std::string(BANNER) +
                "Verbose mode, 0\n"
                "Error, stopped while waiting for another program's test of device PCI bus 3, device 0, function 0!\n",
            ending.out);
  const std::string show = qzsim("show 0");
  expectRestored(show);
  EXPECT_NE(std::string::npos, show.find("PHY writes (oldest first): none")) << show;
}

INSTANTIATE_TEST_SUITE_P(Interrupts, LoopwardenLockWaitInterruptTest,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"ctrl_break", SIGTERM},
                                           InterruptCase{"close", SIGHUP}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

// Closing the console (a hang-up here) in the middle of a run with the real
// waits: the program has the time Windows gives it to put back the ASPM
// setting the controller had (every bit of it), end the diagnostic state and
// undo the cable sub-test's PHY settings.
TEST_F(LoopwardenInterruptibleTest, ClosingTheConsoleRestoresTheController) {
  qzsim("set 0 cfg.0x80 0x143");
  const std::string environment = "QZ6295_CAPTURE_TIMEOUT_FLOOR_MS=250 ip netns exec " + netns() + " ";
  const Ending ending = interrupt(environment, "1000 10 1", SIGHUP, {"", 1000});
  expectEndedThroughTheRestore(ending.status, ending.out);
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000143")) << show;
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      off")) << show;
  EXPECT_NE(std::string::npos, show.find("1F=E812")) << show;
  EXPECT_NE(std::string::npos, show.find("MII: 00=1140")) << show;
}

// Interrupts and closings that keep coming while the run ends and the
// program exits: every run ends with its own status, never by a crash.
TEST_F(LoopwardenInterruptibleTest, SignalsUpToTheExitLeaveTheRunsStatus) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int run = 0; run < 8; ++run) {
      const Ending ending = interrupt(prefix(), "1000 100000 0", signal, {"", 0, true});
      ASSERT_TRUE(WIFEXITED(ending.status)) << "signal " << signal << ", run " << run << ": ended by signal "
                                            << (WIFSIGNALED(ending.status) ? WTERMSIG(ending.status) : 0);
      EXPECT_EQ(STATUS_TEST_FAILED, WEXITSTATUS(ending.status)) << "signal " << signal << "\n" << ending.out;
    }
  }
  expectRestored(qzsim("show 0"));
}

// What every ending of a cable sub-test gives back besides ASPM and the
// driver's state: the PHY auto-negotiating, its sleep and loopback settings
// as the cleanup writes them.
void expectPhyRestored(const std::string& show) {
  EXPECT_NE(std::string::npos, show.find("MII: 00=1140")) << show;
  EXPECT_NE(std::string::npos, show.find(" 0x000A=0x3A08")) << show;
  EXPECT_NE(std::string::npos, show.find(" 0x0027=0xE812")) << show;
}

struct WaitCase {
  const char* name;
  int signal;
  bool keyWait;  // else the link wait
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenWaitInterruptTest : public LoopwardenInterruptibleTest,
                                    public ::testing::WithParamInterface<WaitCase> {};

// With the plug out the run waits for a link that never comes (5 s for the
// PHY, 1.5 s for the MAC, on the real clock here), and at verbose level 2,
// after the final failure, for a key before the restore. Ctrl+C, Ctrl+Break
// and a closing end either wait at once, and the restore follows: before, an
// interrupt waited out the link or never ended the key wait, and a closing
// ended the program after its 5 s without any restore.
TEST_P(LoopwardenWaitInterruptTest, EndsTheWaitAndRestores) {
  const WaitCase& c = GetParam();
  qzsim("set 0 cable none");
  const std::string wire = "QZ6295_CAPTURE_TIMEOUT_FLOOR_MS=250 ip netns exec " + netns() + " ";
  // The key wait comes after two restarts: their waits run on the model's clock.
  const Ending ending = c.keyWait ? interrupt("QZ6295_SIM_SLEEP=virtual " + wire, "1000 1 2", c.signal,
                                              {"Failed 1000M bps!\n", 300}, true, std::chrono::seconds(30))
                                  : interrupt(wire, "1000 1 2", c.signal, {"", 300}, false, std::chrono::seconds(30));
  expectEndedThroughTheRestore(ending.status, ending.out);
  EXPECT_LT(ending.afterSignal, std::chrono::seconds(4)) << "ended " << ending.afterSignal.count() << " ms after";
  const std::string show = qzsim("show 0");
  expectRestored(show);
  expectPhyRestored(show);
}

INSTANTIATE_TEST_SUITE_P(Waits, LoopwardenWaitInterruptTest,
                         ::testing::Values(WaitCase{"link_ctrl_c", SIGINT, false},
                                           WaitCase{"link_ctrl_break", SIGTERM, false},
                                           WaitCase{"link_close", SIGHUP, false},
                                           WaitCase{"key_ctrl_c", SIGINT, true},
                                           WaitCase{"key_ctrl_break", SIGTERM, true},
                                           WaitCase{"key_close", SIGHUP, true}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// --- what real use brings -------------------------------------------------

// A reader that goes away early (head, a pager quit, a log collector gone):
// the writes fail, the run goes on to its end and its restore, and the exit
// status is the run's. Before, the first write after the reader's end killed
// the program (SIGPIPE) with the controller in the test's state.
TEST_F(LoopwardenWireTest, ClosedOutputEndsNothingBeforeTheRestore) {
  std::string out;
  // The test program's own settings do not reach the run: SIGPIPE as a shell gives it.
  const int status = qztest::runCommand("env --default-signal=PIPE bash -c '" + prefix() + lwtest::binary("loopwarden") +
                                            " 1000 3 1 </dev/null | head -2 >/dev/null; exit ${PIPESTATUS[0]}'",
                                        out, true);
  EXPECT_EQ(0, status) << out;
  const std::string show = qzsim("show 0");
  expectRestored(show);
  expectPhyRestored(show);
}

struct ClosedStreamCase {
  const char* name;
  const char* cable;
  const char* arguments;
  const char* redirections;
  // The debug output on standard error, where the last tester's killing is
  // told before the run.
  bool debugLineFirst;
  int status;
};

void PrintTo(const ClosedStreamCase& c, std::ostream* os) { *os << c.redirections; }

class LoopwardenClosedStreamTest : public LoopwardenWireTest, public ::testing::WithParamInterface<ClosedStreamCase> {};

// Started with standard input closed, a run that fails at verbose level 2
// ends after its key wait, which meets the end of input; with standard
// output and error closed, a passing run passes. Before, the console's
// signal pipe took the closed numbers: the key wait polled the signal pipe
// and never ended, with the controller left in the test's state; a debug
// line went into the pipe and was read as Ctrl+C, failing the run.
TEST_P(LoopwardenClosedStreamTest, RunEndsWithItsOwnStatusAndRestores) {
  const ClosedStreamCase& c = GetParam();
  qzsim(std::string("set 0 cable ") + c.cable);
  if (c.debugLineFirst) {
    const pid_t killed = ::fork();
    if (killed == 0) {
      const KoraTestLock lock(KoraTestLock::nameFor(3, 0), 0);
      ::_exit(lock.held() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(killed, ::waitpid(killed, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string debugLog = c.debugLineFirst ? "QZ6295_DEBUG_LOG=- " : "";
  std::string out;
  const int status = qztest::runCommand("timeout -s KILL 120 env " + debugLog + prefix() +
                                            lwtest::binary("loopwarden") + " " + c.arguments + " " + c.redirections,
                                        out);
  EXPECT_EQ(c.status, status) << out;
  const std::string show = qzsim("show 0");
  expectRestored(show);
  expectPhyRestored(show);
}

INSTANTIATE_TEST_SUITE_P(Streams, LoopwardenClosedStreamTest,
                         ::testing::Values(ClosedStreamCase{"input", "none", "1000 1 2", "<&-", false,
                                                            STATUS_TEST_FAILED},
                                           ClosedStreamCase{"output_and_error", "loopback", "1000 1 0",
                                                            "</dev/null >&- 2>&-", true, 0}),
                         [](const ::testing::TestParamInfo<ClosedStreamCase>& info) { return info.param.name; });

struct RestoreFaultCase {
  const char* name;
  std::vector<std::string> faults;
  int status;
  const char* left;  // what the failure line names; empty: everything restored
};

void PrintTo(const RestoreFaultCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenRestoreFaultTest : public LoopwardenWireTest, public ::testing::WithParamInterface<RestoreFaultCase> {};

// A run of "1000 1 0" makes 6 PHY writes before its cleanup, whose writes
// are 7 to 11 (12 to 16 on its second try); one ASPM write before the
// write-back (2, then 3); one diagnostic state end (1, then 2). A step that
// fails once is tried again and the run stands; one that fails twice leaves
// what the controller then holds named at verbose level 0 (the PHY's
// settings as read back) and fails the run, whose pass line stays. Before,
// a failed PHY cleanup left the external loopback on under a "Pass" and exit
// 0, and later the failed step was named rather than what the PHY held.
TEST_P(LoopwardenRestoreFaultTest, FailedStepIsRetriedThenNamed) {
  const RestoreFaultCase& c = GetParam();
  for (const std::string& fault : c.faults) {
    qzsim("fault 0 " + fault);
  }
  const lwtest::RunResult result = run("1000 1 0");
  EXPECT_EQ(c.status, result.status) << result.out;
  std::string expected = std::string(BANNER) + "Verbose mode, 0\nPass 1000M bps!\n";
  if (*c.left != '\0') {
    expected += std::string("Error, failed to restore the controller, it is left with ") + c.left + "!\n";
  }
  EXPECT_EQ(expected, result.out);
  const std::string show = qzsim("show 0");
  const std::string left = c.left;
  EXPECT_EQ(left.find("external loopback on") == std::string::npos, show.find(" 0x000A=0x3A08") != std::string::npos)
      << show;
  EXPECT_EQ(left.find("ASPM off") == std::string::npos, show.find("0x0080 = 0x00000002") != std::string::npos) << show;
  EXPECT_EQ(left.find("diagnostic state on") == std::string::npos,
            show.find("Diagnostic:      off") != std::string::npos)
      << show;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoopwardenRestoreFaultTest,
    ::testing::Values(
        RestoreFaultCase{"phy_write_once", {"WRITE_PHY_REG --nth 9"}, 0, ""},
        RestoreFaultCase{"phy_write_twice",
                         {"WRITE_PHY_REG --nth 9", "WRITE_PHY_REG --nth 12"},
                         STATUS_TEST_FAILED,
                         "external loopback on"},
        // The cleanup's last write fails, then the first of its second try:
        // the PHY holds its normal settings all the same.
        RestoreFaultCase{"phy_last_write_then_first_again", {"WRITE_PHY_REG --nth 11", "WRITE_PHY_REG --nth 12"}, 0,
                         ""},
        // Its second write fails, then the first of its second try: the
        // sleep setting is left off as well.
        RestoreFaultCase{"phy_sleep_write_then_first_again",
                         {"WRITE_PHY_REG --nth 8", "WRITE_PHY_REG --nth 9"},
                         STATUS_TEST_FAILED,
                         "external loopback on, PHY sleep off"},
        RestoreFaultCase{"aspm_write_once", {"WRITE_CFG_REG --nth 2"}, 0, ""},
        RestoreFaultCase{"aspm_write_twice", {"WRITE_CFG_REG --nth 2", "WRITE_CFG_REG --nth 3"}, STATUS_TEST_FAILED,
                         "ASPM off"},
        RestoreFaultCase{"diagnostic_end_twice", {"DIAG_END --nth 1", "DIAG_END --nth 2"}, STATUS_TEST_FAILED,
                         "diagnostic state on"},
        RestoreFaultCase{"everything_twice",
                         {"WRITE_PHY_REG --nth 9", "WRITE_PHY_REG --nth 12", "WRITE_CFG_REG --nth 2",
                          "WRITE_CFG_REG --nth 3", "DIAG_END --nth 1", "DIAG_END --nth 2"},
                         STATUS_TEST_FAILED,
                         "external loopback on, ASPM off, diagnostic state on"}),
    [](const ::testing::TestParamInfo<RestoreFaultCase>& info) { return info.param.name; });

struct StartReadCase {
  const char* name;
  std::vector<std::string> faults;
};

void PrintTo(const StartReadCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenStartReadTest : public LoopwardenWireTest, public ::testing::WithParamInterface<StartReadCase> {};

// The ASPM setting the run saves is read at its start; a read that fails
// there is never taken for ASPM off: the read that clears ASPM finds the
// setting, and when that fails too ASPM was never changed. The run passes
// clean and the setting is as it was, every bit of it. Before, a failed
// start read saved 0 and the run wrote ASPM off back under a "Pass".
TEST_P(LoopwardenStartReadTest, NeverWritesBackWhatItCouldNotRead) {
  qzsim("set 0 cfg.0x80 0x143");
  for (const std::string& fault : GetParam().faults) {
    qzsim("fault 0 " + fault);
  }
  const lwtest::RunResult result = run("1000 1 1");
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("Pass 1000M bps!\n")) << result.out;
  EXPECT_EQ(std::string::npos, result.out.find("Error")) << result.out;
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000143")) << show;
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      off")) << show;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LoopwardenStartReadTest,
    ::testing::Values(StartReadCase{"start_read_fails", {"READ_CFG_REG --address 0x80 --nth 1"}},
                      StartReadCase{"clearing_read_fails_too",
                                    {"READ_CFG_REG --address 0x80 --nth 1", "READ_CFG_REG --address 0x80 --nth 2"}}),
    [](const ::testing::TestParamInfo<StartReadCase>& info) { return info.param.name; });

struct PhyLoopbackLeftCase {
  const char* name;
  std::vector<int> failedWrites;  // PHY writes of the run that fail, counting from 1
  const char* redLine;            // empty: none
  const char* controlAfter;
};

void PrintTo(const PhyLoopbackLeftCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenPhyLoopbackLeftTest : public LoopwardenWireTest,
                                      public ::testing::WithParamInterface<PhyLoopbackLeftCase> {};

// Each "phy" attempt writes the PHY's internal loopback (1, 3, 5) and then
// its way back to auto-negotiation (2, 4, 6), whose failure fails the
// attempt; after the third the restore takes the PHY out of its loopback
// (7, and 8 on its second try), or names it. Before, the PHY stayed in
// internal loopback with no word of it.
TEST_P(LoopwardenPhyLoopbackLeftTest, RestoreLeavesInternalLoopbackOrNamesIt) {
  const PhyLoopbackLeftCase& c = GetParam();
  qzsim("set 0 cable none");
  for (const int write : c.failedWrites) {
    qzsim("fault 0 WRITE_PHY_REG --nth " + std::to_string(write));
  }
  const lwtest::RunResult result = run("phy 1 0");
  EXPECT_EQ(STATUS_TEST_FAILED, result.status) << result.out;
  EXPECT_EQ(3u, count(result.out, "Config phy normal failed !\n")) << result.out;
  std::string expectedEnd = "Failed 1000M bps!\n";
  if (*c.redLine != '\0') {
    expectedEnd += c.redLine;
  }
  EXPECT_TRUE(result.out.ends_with(expectedEnd)) << result.out;
  const std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find(c.controlAfter)) << show;
  expectRestored(show);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, LoopwardenPhyLoopbackLeftTest,
    ::testing::Values(PhyLoopbackLeftCase{"last_write_fails", {2, 4, 6}, "", "MII: 00=1140"},
                      PhyLoopbackLeftCase{"restore_fails_twice",
                                          {2, 4, 6, 7, 8},
                                          "Error, failed to restore the controller, it is left with internal loopback "
                                          "on, auto-negotiation off!\n",
                                          "MII: 00=4140"}),
    [](const ::testing::TestParamInfo<PhyLoopbackLeftCase>& info) { return info.param.name; });

// At level 1 the cleanup's own line follows its second try.
TEST_F(LoopwardenWireTest, CleanupLineSaysWhatTheSecondTryGave) {
  qzsim("fault 0 WRITE_PHY_REG --nth 9");
  qzsim("fault 0 WRITE_PHY_REG --nth 12");
  const lwtest::RunResult result = run("1000 1 1");
  EXPECT_EQ(STATUS_TEST_FAILED, result.status);
  std::string missing;
  EXPECT_TRUE(inOrder(result.out,
                      {"Pass 1000M bps!\n", "7.Failed to cleanup Ephy config for loopback test.\n",
                       "Error, failed to restore the controller, it is left with external loopback on!\n"},
                      missing))
      << "missing: " << missing << "\n" << result.out;
}

class LoopwardenPhyWaitInterruptTest : public LoopwardenInterruptibleTest,
                                       public ::testing::WithParamInterface<InterruptCase> {};

// The PHY loopback mode waits 1.5 s for its internal loopback and then up to
// 5 s for a link, here one that is never read: Ctrl+C, Ctrl+Break and a
// closing end either wait at its next poll, and the run ends through the
// restore, the PHY out of its loopback. Before, Ctrl+C waited them out and a
// closing was ended by its allowance before the restore.
TEST_P(LoopwardenPhyWaitInterruptTest, EndsTheWaitAndRestores) {
  qzsim("fault 0 READ_PHY_REG --address 1");
  const std::string wire = "QZ6295_CAPTURE_TIMEOUT_FLOOR_MS=250 ip netns exec " + netns() + " ";
  // Once in the first wait, once in the second (it starts 1.5 s after the
  // diagnostic state); before, both waits ran to their ends: 5 s and more.
  for (const int afterMs : {300, 2000}) {
    const Ending ending = interrupt(wire, "phy 1 1", GetParam().signal, {"", afterMs}, false, std::chrono::seconds(30));
    ASSERT_TRUE(WIFEXITED(ending.status)) << ending.out;
    EXPECT_EQ(STATUS_TEST_FAILED, WEXITSTATUS(ending.status)) << ending.out;
    EXPECT_LT(ending.afterSignal, std::chrono::seconds(3)) << "ended " << ending.afterSignal.count() << " ms after";
    EXPECT_NE(std::string::npos, ending.out.find("Failed 1000M bps!\n")) << ending.out;
    const std::string show = qzsim("show 0");
    expectRestored(show);
    EXPECT_NE(std::string::npos, show.find("MII: 00=1140")) << show;
  }
}

INSTANTIATE_TEST_SUITE_P(Interrupts, LoopwardenPhyWaitInterruptTest,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"ctrl_break", SIGTERM},
                                           InterruptCase{"close", SIGHUP}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

// One loopback test per controller, across programs. A second Loopwarden
// started while a first one tests waits for it a few seconds, then is
// refused and changes nothing; the first ends its run undisturbed and gives
// back the ASPM setting the controller had. Before, both ran: the second
// saved the first's ASPM off and wrote it back at its end.
class LoopwardenTestLockTest : public LoopwardenWireTest {
protected:
  // Starts loopwarden in the background; its process id.
  pid_t start(const std::string& arguments, const std::string& output) {
    std::string pid;
    qztest::runCommand("exec env " + prefix() + lwtest::binary("loopwarden") + " " + arguments + " >" + output +
                           " 2>&1 </dev/null & echo $!",
                       pid);
    return static_cast<pid_t>(std::atoi(pid.c_str()));
  }
  static void waitForDiagnosticState() {
    for (int i = 0; i < 600 && qzsim("show 0").find("Diagnostic:      on") == std::string::npos; ++i) {
      ::usleep(50 * 1000);
    }
  }
  // Waits for the end of a process that is not this one's child.
  static bool waitForEnd(pid_t pid) {
    for (int i = 0; i < 600; ++i) {
      if (::kill(pid, 0) != 0) {
        return true;
      }
      ::usleep(50 * 1000);
    }
    return false;
  }
  std::string path(const char* name) { return (root.path() / name).string(); }
};

TEST_F(LoopwardenTestLockTest, SecondTesterIsRefusedAndTheFirstRestores) {
  qzsim("set 0 cfg.0x80 0x143");
  const pid_t first = start("1000 100000 0", path("first.txt"));
  ASSERT_GT(first, 0);
  waitForDiagnosticState();
  const auto started = std::chrono::steady_clock::now();
  const lwtest::RunResult second = run("1000 1 0");
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(2, second.status) << second.out;
  EXPECT_EQ(std::string(BANNER) +
                "Verbose mode, 0\n"
                "Error, another program is testing device PCI bus 3, device 0, function 0, try again when it has "
                "ended!\n",
            second.out);
  EXPECT_GE(waited, std::chrono::seconds(3));
  // The second run left the first's state alone.
  std::string show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      on")) << show;
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000140")) << show;
  ::kill(first, SIGINT);
  ASSERT_TRUE(waitForEnd(first));
  show = qzsim("show 0");
  EXPECT_NE(std::string::npos, show.find("0x0080 = 0x00000143")) << show;
  EXPECT_NE(std::string::npos, show.find("Diagnostic:      off")) << show;
  // With the first gone the controller is free again.
  EXPECT_EQ(0, run("1000 1 0").status);
}

// A tester killed outright (SIGKILL, a crash) cannot restore, and leaves
// ASPM off. The next test must not take that for the controller's setting:
// it gives back the setting the controller is delivered with (L1, bits
// 1:0 = 2), where before it wrote ASPM off back for good.
TEST_F(LoopwardenTestLockTest, AfterAKilledTesterTheDeliveredAspmComesBack) {
  const pid_t first = start("1000 100000 0", path("first.txt"));
  ASSERT_GT(first, 0);
  waitForDiagnosticState();
  ::kill(first, SIGKILL);
  ASSERT_TRUE(waitForEnd(first));
  EXPECT_NE(std::string::npos, qzsim("show 0").find("0x0080 = 0x00000000"));
  const lwtest::RunResult next = run("1000 1 2");
  EXPECT_EQ(0, next.status) << next.out;
  EXPECT_NE(std::string::npos,
            next.out.find("The last test of this device ended without its restore, ASPM goes back to 2.\n"))
      << next.out;
  const std::string show = qzsim("show 0");
  expectRestored(show);
  expectPhyRestored(show);
}

struct LeftOffCase {
  const char* name;
  bool killed;              // else its restore of ASPM failed twice
  bool anotherTesterAfter;  // another program took the test lock and let it go
};

void PrintTo(const LeftOffCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenAspmLeftOffTest : public LoopwardenTestLockTest, public ::testing::WithParamInterface<LeftOffCase> {};

// A run that left ASPM off, killed or with a restore that failed, leaves the
// next Loopwarden run to give the delivered setting back, whatever tested in
// between. Before, another program's test took the killed run's abandoned
// lock and the fact with it, and a failed restore left none: every later run
// saved ASPM off and gave it back, for good.
TEST_P(LoopwardenAspmLeftOffTest, NextRunGivesTheDeliveredSettingBack) {
  const LeftOffCase& c = GetParam();
  if (c.killed) {
    const pid_t first = start("1000 100000 0", path("first.txt"));
    ASSERT_GT(first, 0);
    waitForDiagnosticState();
    ::kill(first, SIGKILL);
    ASSERT_TRUE(waitForEnd(first));
  } else {
    qzsim("fault 0 WRITE_CFG_REG --nth 2");
    qzsim("fault 0 WRITE_CFG_REG --nth 3");
    const lwtest::RunResult first = run("1000 1 0");
    EXPECT_NE(std::string::npos, first.out.find("it is left with ASPM off!\n")) << first.out;
    qzsim("fault clear 0");
  }
  ASSERT_NE(std::string::npos, qzsim("show 0").find("0x0080 = 0x00000000"));
  if (c.anotherTesterAfter) {
    const KoraTestLock other(KoraTestLock::nameFor(3, 0));
    EXPECT_TRUE(other.held());
  }
  const lwtest::RunResult next = run("1000 1 2");
  EXPECT_EQ(0, next.status) << next.out;
  EXPECT_NE(std::string::npos,
            next.out.find("The last test of this device ended without its restore, ASPM goes back to 2.\n"))
      << next.out;
  expectRestored(qzsim("show 0"));
  // Given back once: the run after that finds the setting it restored.
  const lwtest::RunResult third = run("1000 1 2");
  EXPECT_EQ(std::string::npos, third.out.find("ASPM goes back")) << third.out;
  expectRestored(qzsim("show 0"));
}

INSTANTIATE_TEST_SUITE_P(LeftOff, LoopwardenAspmLeftOffTest,
                         ::testing::Values(LeftOffCase{"killed_then_another_tester", true, true},
                                           LeftOffCase{"restore_failed", false, false}),
                         [](const ::testing::TestParamInfo<LeftOffCase>& info) { return info.param.name; });

struct DisabledCase {
  const char* name;
  bool killedInRestart;  // else disabled by hand
  int status;
  const char* said;
  const char* stateAfter;
};

void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.name; }

class LoopwardenDisabledControllerTest : public LoopwardenTestLockTest,
                                         public ::testing::WithParamInterface<DisabledCase> {};

// A run killed between the disable and the enable of its restart leaves the
// controller disabled; the next run enables it and tests. A controller
// disabled otherwise is named as such, with the way back, and left alone.
// Before, both met "Cannot open device, please make sure driver loaded" and
// the killed run's controller stayed disabled.
TEST_P(LoopwardenDisabledControllerTest, IsEnabledAfterAKilledRestartOrNamed) {
  const DisabledCase& c = GetParam();
  if (c.killedInRestart) {
    // One failed PHY write spoils the first preparation: a restart follows,
    // on the real clock, so that the controller stays disabled for a second.
    qzsim("fault 0 WRITE_PHY_REG --nth 1");
    std::string pid;
    qztest::runCommand("exec " + lwtest::binary("loopwarden") + " 1000 1 1 >" + path("first.txt") +
                           " 2>&1 </dev/null & echo $!",
                       pid);
    const pid_t first = static_cast<pid_t>(std::atoi(pid.c_str()));
    ASSERT_GT(first, 0);
    // The state file is read here rather than through qzsim, whose start and
    // end take long enough on a busy or sanitizer build to miss the second;
    // the run is killed the moment the file says disabled.
    const std::filesystem::path state = root.path() / "controllers" / "0.json";
    bool disabled = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!disabled && std::chrono::steady_clock::now() < giveUp) {
      disabled = qztest::readBytes(state).find("\"enabled\": false") != std::string::npos;
      ::usleep(1000);
    }
    ::kill(first, SIGKILL);
    ASSERT_TRUE(waitForEnd(first));
    ASSERT_TRUE(disabled);
    ASSERT_NE(std::string::npos, qzsim("list").find("disabled"));
  } else {
    qzsim("set 0 enabled off");
  }
  const lwtest::RunResult next = run("1000 1 0");
  EXPECT_EQ(c.status, next.status) << next.out;
  EXPECT_NE(std::string::npos, next.out.find(c.said)) << next.out;
  EXPECT_EQ(std::string::npos, next.out.find("please make sure driver loaded")) << next.out;
  EXPECT_NE(std::string::npos, qzsim("list").find(c.stateAfter));
  expectRestored(qzsim("show 0"));
}

INSTANTIATE_TEST_SUITE_P(
    Disabled, LoopwardenDisabledControllerTest,
    ::testing::Values(DisabledCase{"killed_in_restart", true, 0,
                                   "The last test of device PCI bus 3, device 0, function 0 ended with the device "
                                   "disabled, it is enabled again.\nVerbose mode, 0\nPass 1000M bps!\n",
                                   "enabled"},
                      DisabledCase{"disabled_by_hand", false, 2,
                                   "Error, device PCI bus 3, device 0, function 0 is disabled, enable it in the Device "
                                   "Manager and try again!\nPress Enter to exit!\n",
                                   "disabled"}),
    [](const ::testing::TestParamInfo<DisabledCase>& info) { return info.param.name; });

// Colour codes reach a terminal only; every other test reads a pipe.
TEST_F(LoopwardenWireTest, ColoursOnlyOnATerminal) {
  if (!qztest::terminalAvailable()) {
    GTEST_SKIP() << "SKIPPED: no pseudo-terminal on this machine";
  }
  const lwtest::RunResult piped = run("1000 1 0");
  EXPECT_EQ(std::string::npos, piped.out.find('\x1b'));
  const std::string command = prefix() + lwtest::binary("loopwarden") + " 1000 1 0 </dev/null";
  const std::string terminal = qztest::childOutput(qztest::Sink::Terminal, STDOUT_FILENO, [&] {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  });
  // Yellow for the run, green for the pass, then the console's own colours.
  std::string missing;
  EXPECT_TRUE(inOrder(terminal, {"\x1b[0;93m", "\x1b[0;92mPass 1000M bps!", "\x1b[0m"}, missing))
      << "missing: " << missing << "\n" << terminal;
}

} // namespace
