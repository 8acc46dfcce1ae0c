#include "Loopwarden.h"

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CableLoopback.h"
#include "ConsoleOutput.h"
#include "ControllerRestart.h"
#include "KoraDeviceWin.h"
#include "KoraTestLock.h"
#include "LoopwardenTypes.h"
#include "ProgramState.h"
#include "TestMode.h"
#include "qz/crtnumbers.h"
#include "qz/platform.h"
#include "qz/win32.h"

namespace loopwarden {
namespace {

constexpr char VERSION[] = "v1.0.0";
constexpr int RETRIES_PER_ITERATION = 2;
// The ASPM control bits of a controller as it is delivered (L1 entry on).
constexpr uint32_t ASPM_AS_DELIVERED = 2;
// Between a restore step that failed and its second try: a request that met a
// busy driver may get through after a moment.
constexpr DWORD RESTORE_RETRY_PAUSE_MS = 100;
// Past the restore the program ends within milliseconds; a busy machine may
// take longer, and then the system's ending after a closing takes over.
constexpr std::chrono::seconds OWN_ENDING_GRACE{2};

void showUsage(const wchar_t* program) {
  setConsoleColor(COLOUR_YELLOW);
  qz::printConsole(L"%ls [-h]\t\t\t\t- Display this list.\n", program);
  qz::printConsole(L"%ls <auto|1000|100|10> [number]\t- Loopback for 1000M/100M/10M or automatically test all speeds.\n",
                   program);
  setConsoleColor(COLOUR_NORMAL);
}

// A refused argument as the user can see it: an empty one as "".
const wchar_t* shownArgument(const wchar_t* argument) { return argument[0] == L'\0' ? L"\"\"" : argument; }

// An option Loopwarden does not know (--help, /?) asks for the usage text;
// any other refused word is named in red.
void refuseCommandLine(const wchar_t* program, const wchar_t* unknownMode, const wchar_t* count) {
  if (unknownMode != nullptr && (unknownMode[0] == L'-' || unknownMode[0] == L'/')) {
    showUsage(program);
    return;
  }
  setConsoleColor(COLOUR_RED);
  if (unknownMode != nullptr) {
    qz::printConsole(L"Error, mode %ls is not one of 1000, 100, 10, auto, test, phy!\n", shownArgument(unknownMode));
  } else {
    qz::printConsole(L"Error, the number of tests must be 1 or more, not %ls!\n", shownArgument(count));
  }
  setConsoleColor(COLOUR_NORMAL);
}

// A line, or the end of input.
void waitForEnter() {
  std::fflush(stdout);
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

void startDiagnosticState(KoraDeviceWin* device) {
  if (device != nullptr && device->ioctlDiagStart(0)) {
    Sleep(20);
  } else {
    printYellowLevel2("ioctlDiagStart failed!\n");
  }
}

bool endDiagnosticState(KoraDeviceWin* device) {
  if (device == nullptr || !device->ioctlDiagEnd(0)) {
    printYellowLevel2("ioctlDiagEnd failed!\n");
    return false;
  }
  return true;
}

// The restore's steps, in the order the run undoes its changes: those to do,
// or those that failed.
struct RestoreSteps {
  bool aspm = false;
  bool cableCleanup = false;
  bool internalLoopback = false;
  bool diagnosticState = false;

  bool any() const { return aspm || cableCleanup || internalLoopback || diagnosticState; }
};

// What the controller is left with: what the PHY holds, as read back, then
// ASPM off and the diagnostic state on where their steps failed.
std::string leftText(std::vector<std::string> names, const RestoreSteps& failed) {
  if (failed.aspm) {
    names.emplace_back("ASPM off");
  }
  if (failed.diagnosticState) {
    names.emplace_back("diagnostic state on");
  }
  std::string listed;
  for (const std::string& name : names) {
    listed += listed.empty() ? name : ", " + name;
  }
  return listed;
}

// Ctrl+C, Ctrl+Break and the console's going away (closed, logoff, shutdown)
// end the run as a final failure would, so that the controller gets back what
// the run changed before the program exits. Windows ends the process as soon
// as the handler of a closing returns, so that handler waits for the restore;
// then it leaves the program time to end on its own, with the run's status.
BOOL WINAPI consoleInterrupt(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    g_interrupted = true;
    return TRUE;
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    g_interrupted = true;
    g_restored.wait(false);
    std::this_thread::sleep_for(OWN_ENDING_GRACE);
    return TRUE;
  default:
    return FALSE;
  }
}

// Where the controller's test objects take their names from: the location
// the driver gives, or, when it gives none, the link, which still keeps a
// second Loopwarden off.
struct ControllerPlace {
  std::wstring shown;
  bool located;

  std::wstring name(KoraTestLock::Object object) const {
    return located ? KoraTestLock::nameForLocation(shown, object) : KoraTestLock::nameForLink(shown, object);
  }
};

ControllerPlace placeAt(const std::wstring& location) {
  if (!KoraTestLock::nameForLocation(location).empty()) {
    return {location, true};
  }
  return {KoraDeviceWin::DEVICE_LINK, false};
}

ControllerPlace placeOf(KoraDeviceWin* device) {
  std::wstring location;
  device->ioctlReadLocation(location);
  return placeAt(location);
}

// Ctrl+C, Ctrl+Break and a closing end any wait from the first one on.
void takeConsoleInterrupts() {
  static const bool taken = SetConsoleCtrlHandler(consoleInterrupt, TRUE) != FALSE;
  (void)taken;
}

// The program ends without a test: a closing's handler waits for nothing.
void endWithoutTest() {
  g_restored = true;
  g_restored.notify_all();
}

// What a test lock that was not taken tells the user; the exit status.
int refuseTest(const KoraTestLock& lock, const std::wstring& shown) {
  if (lock.state() == KoraTestLock::State::Busy) {
    setConsoleColor(COLOUR_RED);
    qz::printConsole(L"Error, another program is testing device %ls, try again when it has ended!\n", shown.c_str());
    setConsoleColor(COLOUR_NORMAL);
  } else if (lock.state() == KoraTestLock::State::Failed) {
    printRed("Error, cannot take the test lock of the device, error=%lu!\n",
             static_cast<unsigned long>(lock.systemError()));
  } else if (lock.state() == KoraTestLock::State::Stopped) {
    setConsoleColor(COLOUR_RED);
    qz::printConsole(L"Error, stopped while waiting for another program's test of device %ls!\n", shown.c_str());
    setConsoleColor(COLOUR_NORMAL);
  }
  endWithoutTest();
  return lock.state() == KoraTestLock::State::Stopped ? EXIT_INTERRUPTED : EXIT_DEVICE_BUSY;
}

int cannotOpen() {
  printRed("Cannot open device, please make sure driver loaded and 'Run as Administrator'.\nPress Enter to exit!\n");
  waitForEnter();
  return EXIT_OPEN_FAILED;
}

// The link did not open. A controller that a run killed in the middle of its
// restart left disabled (its test lock comes back abandoned) is enabled
// again, and the run goes on holding that lock; one disabled otherwise is
// named, with the way to bring it back. Anything else gets the message of a
// link that does not open. EXIT_PASS once the link is open.
int openDisabledController(KoraDeviceWin* device, std::optional<KoraTestLock>& lock) {
  std::wstring location;
  if (!controller_disabled(location)) {
    return cannotOpen();
  }
  const ControllerPlace place = placeAt(location);
  takeConsoleInterrupts();
  lock.emplace(place.name(KoraTestLock::Object::Test), KoraTestLock::WAIT_MS, &g_interrupted);
  if (!lock->held()) {
    return refuseTest(*lock, place.shown);
  }
  if (!lock->abandoned()) {
    endWithoutTest();
    setConsoleColor(COLOUR_RED);
    qz::printConsole(L"Error, device %ls is disabled, enable it in the Device Manager and try again!\n"
                     L"Press Enter to exit!\n",
                     place.shown.c_str());
    setConsoleColor(COLOUR_NORMAL);
    std::fflush(stdout);
    qz::waitForInputCharacter(g_interrupted);
    return EXIT_OPEN_FAILED;
  }
  setConsoleColor(COLOUR_YELLOW);
  qz::printConsole(L"The last test of device %ls ended with the device disabled, it is enabled again.\n",
                   place.shown.c_str());
  setConsoleColor(COLOUR_NORMAL);
  enable_controller();
  if (device->openDevice()) {
    return EXIT_PASS;
  }
  endWithoutTest();
  return cannotOpen();
}

// The ASPM bits to give back, from those found. After a test that ended
// without its restore (killed), ASPM off may be that test's leftover rather
// than the setting the controller had: then the controller gets the setting
// it is delivered with.
uint32_t aspmToRestore(uint32_t found, bool lastTestUnfinished) {
  if (!lastTestUnfinished || found != 0) {
    return found;
  }
  printLevel2("The last test of this device ended without its restore, ASPM goes back to %u.\n", ASPM_AS_DELIVERED);
  return ASPM_AS_DELIVERED;
}

class Run {
public:
  Run(KoraDeviceWin* device, const TestMode& mode, int number, std::wstring aspmMarkName)
      : m_device(device), m_mode(mode), m_number(number), m_aspmMarkName(std::move(aspmMarkName)) {}

  int execute() {
    // Held while ASPM is off for this run. Found abandoned, ASPM off is what
    // an earlier run left, whatever tested in between.
    m_aspmMark.emplace(m_aspmMarkName, 0);
    const bool aspmLeftOff = m_aspmMark->abandoned();
    // A start value that could not be read is never written back: the read
    // that clears ASPM finds the bits instead, and when that read fails too,
    // ASPM was left as it was and gets nothing back.
    std::optional<uint32_t> savedAspm = get_current_aspm_cfg_reg(m_device);
    if (savedAspm) {
      savedAspm = aspmToRestore(*savedAspm, aspmLeftOff);
    }
    const std::optional<uint32_t> cleared = disable_aspm(m_device);
    if (!savedAspm && cleared) {
      savedAspm = aspmToRestore(*cleared, aspmLeftOff);
    }
    startDiagnosticState(m_device);
    g_testAdapter = nullptr;
    int exitCode = runIterations();
    if (!restore(savedAspm)) {
      exitCode = EXIT_NOT_RESTORED;
    }
    g_restored = true;
    g_restored.notify_all();
    setConsoleColor(COLOUR_NORMAL);
    printLevel2("hasRetryCount=%d\n", m_hasRetryCount);
    delete m_device;
    releaseTestAdapter();
    return exitCode;
  }

private:
  int runIterations() {
    for (int i = 0; i < m_number; ++i) {
      m_budget = RETRIES_PER_ITERATION;
      for (int k = 0; k < m_mode.subTestCount(); ++k) {
        if (!runSubTest(i, k)) {
          return EXIT_TEST_FAILED;
        }
      }
    }
    return EXIT_PASS;
  }

  // Runs one sub-test until it passes or the budget is spent; false on a final failure.
  bool runSubTest(int iteration, int index) {
    for (;;) {
      const SubTest test = subTestFor(m_mode, index, m_device);
      if (g_interrupted) {
        // Interrupted between sub-tests: this one fails before it starts,
        // and the restore is that of its kind.
        noteLastSubTest(test, false);
        return finalFailure(test.speed);
      }
      g_cableLoopbackMode = 1;
      setConsoleColor(COLOUR_YELLOW);
      if (iteration == 0) {
        const std::string shown = m_mode.kind == ModeKind::Auto ? m_mode.word : std::to_string(test.speed);
        printLevel1("1.Cable loopback test start, test mode %s, total test number %d.\n", shown.c_str(), m_number);
      }
      bool preparationFailed = false;
      if (test.phySetup) {
        preparationFailed = !prepareCableLoopback(m_device);
        printLevel1("2.Initialize cable loopback, done.\n");
      }
      printLevel1("3.Config to speed %dMbps for test % 5d of % 5d.\n", test.speed, iteration + 1, m_number);
      if (test.phySetup && !preparationFailed) {
        preparationFailed = configEphyCableLoopbackSpeed(m_device, test.speed) != 0;
      }
      if (g_verbose == 2 && m_device != nullptr) {
        m_device->dumpRegisters();
      }
      noteLastSubTest(test, preparationFailed);
      const bool passed = !preparationFailed && m_device != nullptr && m_device->runLoopbackTest(test.selector);
      if (passed) {
        printGreen("Pass %dM bps!\n", test.speed);
        setConsoleColor(COLOUR_YELLOW);
        Sleep(10);
        return true;
      }
      if (m_budget == 0 || g_interrupted) {
        return finalFailure(test.speed);
      }
      retryAfterRestart(test.speed);
    }
  }

  // What the restore gives back depends on the last sub-test's kind.
  void noteLastSubTest(const SubTest& test, bool preparationFailed) {
    m_lastPhySetup = test.phySetup;
    m_lastPhyLoopback = test.selector == DIAG_TEST_PHY_LOOPBACK;
    m_lastPreparationFailed = preparationFailed;
  }

  static bool finalFailure(int speed) {
    setConsoleColor(COLOUR_RED);
    printLine("Failed %dM bps!\n", speed);
    return false;
  }

  void retryAfterRestart(int speed) {
    ++m_hasRetryCount;
    --m_budget;
    if (g_verbose == 2 && m_device != nullptr) {
      m_device->dumpRegisters();
    }
    endDiagnosticState(m_device);
    Sleep(10);
    if (try_to_restart_test(&m_device) != 0) {
      printYellowLevel2("try_to_restart_test failed!\n");
    }
    Sleep(10);
    startDiagnosticState(m_device);
    printLevel2("Warning, Failed %dM bps! Retry again!\n", speed);
  }

  // ASPM and the diagnostic state go back on every way out; the PHY cleanup
  // and its report follow the cable sub-tests only, the PHY's way out of its
  // internal loopback the PHY loopback sub-test. A step that fails is
  // tried once more; what is still left then is said at every level, since
  // the port may be unusable, and the run cannot count as passed. True when
  // the controller got back everything.
  bool restore(const std::optional<uint32_t>& savedAspm) {
    if (m_lastPhySetup && g_verbose == 2 && m_lastPreparationFailed) {
      std::fflush(stdout);
      // Ctrl+C, Break or a closing ends the look at the failure: the restore
      // must not wait for a key that may never come.
      qz::waitForInputCharacter(g_interrupted);
    }
    RestoreSteps failed = restoreSteps(savedAspm, {true, m_lastPhySetup, m_lastPhyLoopback, true});
    if (failed.any()) {
      Sleep(RESTORE_RETRY_PAUSE_MS);
      failed = restoreSteps(savedAspm, failed);
    }
    // A PHY step that failed may have written all that counts, or only part:
    // what the PHY is left with is what it reads, not the step's name.
    const std::vector<std::string> phyLeft = failed.cableCleanup || failed.internalLoopback
                                                 ? phyLeftovers(m_device, m_lastPhySetup)
                                                 : std::vector<std::string>();
    if (m_lastPhySetup && g_verbose != 0) {
      printYellow(phyLeft.empty() ? "7.Cleanup Ephy config for loopback test, done.\n"
                                  : "7.Failed to cleanup Ephy config for loopback test.\n");
    }
    const bool left = !phyLeft.empty() || failed.aspm || failed.diagnosticState;
    if (left) {
      printRed("Error, failed to restore the controller, it is left with %s!\n", leftText(phyLeft, failed).c_str());
    }
    // ASPM off that this run could not give back is left to the next run.
    if (failed.aspm) {
      m_aspmMark->keepToTheEnd();
    }
    m_aspmMark.reset();
    return !left;
  }

  // The steps asked for; those that failed.
  RestoreSteps restoreSteps(const std::optional<uint32_t>& savedAspm, const RestoreSteps& steps) {
    RestoreSteps failed;
    // With ASPM off saved, ASPM off is what the controller had.
    failed.aspm = steps.aspm && savedAspm && !write_back_aspm_cfg_reg(m_device, *savedAspm) && *savedAspm != 0;
    failed.cableCleanup = steps.cableCleanup && !cleanupCableLoopback(m_device);
    failed.internalLoopback = steps.internalLoopback && !leaveInternalLoopback(m_device);
    failed.diagnosticState = steps.diagnosticState && !endDiagnosticState(m_device);
    return failed;
  }

  KoraDeviceWin* m_device;
  TestMode m_mode;
  int m_number;
  int m_budget = RETRIES_PER_ITERATION;
  int m_hasRetryCount = 0;
  bool m_lastPhySetup = false;
  bool m_lastPhyLoopback = false;
  bool m_lastPreparationFailed = false;
  std::wstring m_aspmMarkName;
  std::optional<KoraTestLock> m_aspmMark;
};

} // namespace
} // namespace loopwarden

int wmain(int argc, wchar_t* argv[]) {
  using namespace loopwarden;
  printLine("Kelvarine PCIE Gigabit Ethernet Card Loopback Test Tool %s.\n", VERSION);
  if (get_nic_count() < 1) {
    printRed("Detected NO QZ NIC present.\n");
    return EXIT_NO_NIC;
  }
  auto* device = new KoraDeviceWin;
  device->openDevice();
  // Held from a disabled controller's recovery on, through the run.
  std::optional<KoraTestLock> recoveryLock;
  if (!device->isDeviceOpen()) {
    if (const int status = openDisabledController(device, recoveryLock); status != EXIT_PASS) {
      delete device;
      return status;
    }
  }
  const wchar_t* program = argc > 0 ? argv[0] : L"loopwarden";
  if (argc < 2 || (argc == 2 && std::wcscmp(argv[1], L"-h") == 0)) {
    showUsage(program);
    endWithoutTest();
    delete device;
    return EXIT_PASS;
  }
  const int number = argc > 2 ? qz::crtWtol(argv[2]) : 1;
  if (argc > 3) {
    g_verbose = qz::crtWtol(argv[3]);
    printLine("Verbose mode, %d\n", g_verbose);
  }
  // Nothing is changed on the controller for a run that cannot start, and
  // the user is told which argument stopped it.
  const std::optional<TestMode> mode = parseTestMode(argv[1]);
  if (!mode || number <= 0) {
    refuseCommandLine(program, !mode ? argv[1] : nullptr, argv[2]);
    endWithoutTest();
    delete device;
    return EXIT_COMMAND_LINE_REFUSED;
  }
  takeConsoleInterrupts();
  // One test per controller at a time, whichever program runs it: a second
  // one waits a moment for the first, then leaves the controller alone.
  const ControllerPlace place = placeOf(device);
  const KoraTestLock testLock(place.name(KoraTestLock::Object::Test), KoraTestLock::WAIT_MS, &g_interrupted);
  if (!testLock.held()) {
    delete device;
    return refuseTest(testLock, place.shown);
  }
  Run run(device, *mode, number, place.name(KoraTestLock::Object::AspmOff));
  return run.execute();
}
