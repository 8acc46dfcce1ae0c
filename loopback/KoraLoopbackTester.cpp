/*
 * Drives the controller's loopback tests through three helpers that initialize creates and release
 * frees: a MAC manager and a PHY manager for registers and link waits, and the frame helper that
 * sends and captures test frames on the adapter named at initialize. A test at one speed first
 * configures the PHY for external or internal loopback and waits for both links, then runs one
 * round of frames. The full tests repeat this at 1000, 100 and 10 Mbps inside the driver's
 * diagnostic state. The stop flag is handed to both managers by pointer and forwarded to the frame
 * helper, so a stop from another thread ends link waits and frame runs early. Results are 0 for
 * success, -1 when the needed helper is missing, or the failing step's own code.
 */
#include "KoraLoopbackTester.h"

#include <cstdio>
#include <functional>

#include "EthernetLoopbackHelper.h"
#include "KoraGMacManager.h"
#include "KoraRegisters.h"
#include "OstrelManager.h"
#include "qz/win32.h"

namespace {

// In milliseconds: the software-reset wait gets RESET_TIMEOUT_MS, each link wait gets
// LINK_TIMEOUT_MS, and both poll every POLL_MS.
constexpr uint32_t RESET_TIMEOUT_MS = 1000;
constexpr uint32_t LINK_TIMEOUT_MS = 5000;
constexpr uint32_t POLL_MS = 10;
// The retry budget that startLoopback gets for each frame.
constexpr uint32_t FRAME_RETRIES = 100;
// Frames per aging run; AGING_PAUSE_MS is the wait between speeds and after each aging loop.
constexpr uint32_t AGING_FRAMES = 200;
constexpr uint32_t AGING_PAUSE_MS = 1000;
// The order in which the full tests and the aging test visit the speeds, fastest first.
constexpr LinkSpeed TEST_SPEEDS[] = {SPEED_1000M, SPEED_100M, SPEED_10M};

// Any value other than SPEED_1000M or SPEED_100M prints as 10Mbps.
const char* speedText(uint32_t speed) {
  if (speed == SPEED_1000M) {
    return "1000Mbps";
  }
  return speed == SPEED_100M ? "100Mbps" : "10Mbps";
}

// Prints a failure line (when asked to) and hands the code on.
int32_t fail(bool print, const char* format, int32_t code) {
  if (print) {
    // The format must hold exactly one integer conversion, which receives code.
    std::printf(format, code);
  }
  return code;
}

void waitForKey() { std::getchar(); }

// How one register check names itself in its two failure lines.
struct RegisterCheckNames {
  const char* read;   // "<read> 0x%04X failed=%d!"
  const char* check;  // "<check> 0x%04X failed, value = 0x%04X"
};

// One register read compared with the value it must have: 0, 1 for another
// value, or the read's failure; each failure is printed.
int32_t checkRead(const RegisterCheckNames& names, uint32_t reg, uint32_t expected,
                  const std::function<ResultCode(uint32_t*)>& read) {
  uint32_t value = 0;
  // A failing read is returned as the read's own code, and the value is not compared.
  const int32_t result = read(&value);
  if (result != 0) {
    std::printf("%s 0x%04X failed=%d!\n", names.read, reg, result);
    return result;
  }
  if (value != expected) {
    std::printf("%s 0x%04X failed, value = 0x%04X\n", names.check, reg, value);
    return 1;
  }
  return 0;
}

} // namespace

int32_t KoraLoopbackTester::initialize(KoraDriverInterface* driver, const char* adapterName) {
  // A second initialize first ends the previous session, including its diagnostic state, so the
  // old helpers are freed before new ones are made.
  release();
  // A stop holds only until here: each new session starts unstopped.
  m_stopRequested = false;
  if (driver == nullptr) {
    return -1;
  }
  m_pKoraDriverInterface = driver;
  // The diagnostic state is entered first; every failure after it goes through release, which
  // leaves that state again unless leaveDriverStateAlone was called.
  int32_t result = driver->initLoopback();
  if (result == 0) {
    m_pKoraGMacManager = new KoraGMacManager();
    // The managers watch the tester's own stop flag, so requestStop reaches their link waits
    // without a further call.
    m_pKoraGMacManager->setLinkWaitStop(&m_stopRequested);
    result = m_pKoraGMacManager->initialize(driver);
  }
  if (result == 0) {
    m_pOstrelManager = new OstrelManager();
    m_pOstrelManager->setLinkWaitStop(&m_stopRequested);
    result = m_pOstrelManager->initialize(driver);
  }
  if (result == 0) {
    m_pEthernetLoopbackHelper = new EthernetLoopbackHelper();
    result = m_pEthernetLoopbackHelper->initialize();
  }
  if (result != 0) {
    release();
    return result;
  }
  // Stored only once every step has succeeded; a null name becomes empty, which runFrames refuses.
  m_adapterName = adapterName != nullptr ? adapterName : "";
  return 0;
}

void KoraLoopbackTester::release() {
  // The driver leaves its diagnostic state only when nothing has handed that state to another
  // test.
  if (m_pKoraDriverInterface != nullptr && !m_leaveDriverState) {
    m_pKoraDriverInterface->cleanLoopback();
  }
  m_pKoraDriverInterface = nullptr;
  // The hand-off lasts for one release: the next session cleans up normally again.
  m_leaveDriverState = false;
  // Each helper is released before it is deleted, so its device and capture resources are closed
  // while the object still exists.
  if (m_pKoraGMacManager != nullptr) {
    m_pKoraGMacManager->release();
    delete m_pKoraGMacManager;
    m_pKoraGMacManager = nullptr;
  }
  if (m_pOstrelManager != nullptr) {
    m_pOstrelManager->release();
    delete m_pOstrelManager;
    m_pOstrelManager = nullptr;
  }
  if (m_pEthernetLoopbackHelper != nullptr) {
    m_pEthernetLoopbackHelper->uninitialize();
    delete m_pEthernetLoopbackHelper;
    m_pEthernetLoopbackHelper = nullptr;
  }
}

// The helper's pointer is read without a lock: its owner creates and frees it
// (initialize, release) on the thread that asks for the stop, never while a
// test runs.
void KoraLoopbackTester::requestStop() {
  m_stopRequested = true;
  if (m_pEthernetLoopbackHelper != nullptr) {
    m_pEthernetLoopbackHelper->requestStop();
  }
}

int32_t KoraLoopbackTester::NotifyDriverLoopbackStatus(bool started) {
  if (m_pKoraDriverInterface == nullptr) {
    return -1;
  }
  // true enters the driver's diagnostic state and false leaves it; the driver's result comes back
  // unchanged.
  return started ? m_pKoraDriverInterface->initLoopback() : m_pKoraDriverInterface->cleanLoopback();
}

int32_t KoraLoopbackTester::getRemoteLoopback(bool* enabled, uint32_t* speed) {
  if (m_pOstrelManager == nullptr) {
    return -1;
  }
  // speed is an in-and-out value: its incoming value goes to the manager as the starting
  // LinkSpeed, and whatever the manager leaves there is written back, so both pointers must be
  // valid.
  auto linkSpeed = static_cast<LinkSpeed>(*speed);
  const int32_t result = m_pOstrelManager->getRemoteLoopback(enabled, &linkSpeed);
  *speed = linkSpeed;
  return result;
}

int32_t KoraLoopbackTester::setRemoteLoopback(bool enable, uint32_t speed) {
  if (m_pOstrelManager == nullptr) {
    return -1;
  }
  return m_pOstrelManager->setRemoteLoopback(enable, static_cast<LinkSpeed>(speed));
}

int32_t KoraLoopbackTester::configExternalLoopback(uint32_t speed, bool verbose) {
  if (m_pKoraGMacManager == nullptr || m_pOstrelManager == nullptr) {
    return -1;
  }
  // The steps run in this order: sleep off, external loopback on, the forced speed, the end of the
  // software reset, then the PHY link and last the MAC link; the first failing step's code is
  // returned.
  int32_t result = m_pOstrelManager->setSleepMode(false);
  if (result != 0) {
    return fail(verbose, "ostrelManager.setSleepMode failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->setExternalLoopback(true)) != 0) {
    return fail(verbose, "ostrelManager.setExternalLoopback failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->setSpeed(static_cast<LinkSpeed>(speed), true)) != 0) {
    return fail(verbose, "ostrelManager.setSpeed failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->checkSoftwareReset(RESET_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "ostrelManager.checkSoftwareReset failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->checkLinkup(LINK_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "ostrelManager.checkLinkup failed=%d!\n", result);
  }
  // The MAC link is checked against the speed just forced, within the same 5000 ms limit.
  if ((result = m_pKoraGMacManager->checkLinkup(static_cast<LinkSpeed>(speed), LINK_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "koraGMacManager.checkLinkup failed=%d!\n", result);
  }
  return 0;
}

int32_t KoraLoopbackTester::configInternalLoopback(uint32_t speed, bool verbose) {
  if (m_pKoraGMacManager == nullptr || m_pOstrelManager == nullptr) {
    return -1;
  }
  // The steps match the external path, except that the external loopback goes off and the PHY's
  // internal loopback goes on before the link waits.
  int32_t result = m_pOstrelManager->setSleepMode(false);
  if (result != 0) {
    return fail(verbose, "ostrelManager.setSleepMode failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->setExternalLoopback(false)) != 0) {
    return fail(verbose, "ostrelManager.setExternalLoopback failed=%d!\n", result);
  }
  // No reset on this path, so nothing to wait for before the loopback bit.
  if ((result = m_pOstrelManager->setSpeed(static_cast<LinkSpeed>(speed), false)) != 0) {
    return fail(verbose, "ostrelManager.setSpeed failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->setInternalLoopbackStatus(true)) != 0) {
    return fail(verbose, "ostrelManager.setInternalLoopbackStatus failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->checkLinkup(LINK_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "ostrelManager.checkLinkup failed=%d!\n", result);
  }
  if ((result = m_pKoraGMacManager->checkLinkup(static_cast<LinkSpeed>(speed), LINK_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "koraGMacManager.checkLinkup failed=%d!\n", result);
  }
  return 0;
}

// The external loopback goes too: while it is on, no partner can link, and
// auto-negotiation is what the port has after any test.
int32_t KoraLoopbackTester::setAutoNegotiation(bool verbose) {
  if (m_pOstrelManager == nullptr) {
    return -1;
  }
  // No link wait follows: success here means only that the reset ended.
  int32_t result = m_pOstrelManager->setExternalLoopbackStatus(false);
  if (result != 0) {
    return fail(verbose, "ostrelManager.setExternalLoopback failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->setSpeed(SPEED_AUTO, true)) != 0) {
    return fail(verbose, "ostrelManager.setSpeed failed=%d!\n", result);
  }
  if ((result = m_pOstrelManager->checkSoftwareReset(RESET_TIMEOUT_MS, POLL_MS)) != 0) {
    return fail(verbose, "SPEED_AUTO ostrelManager.checkSoftwareReset failed=%d!\n", result);
  }
  return 0;
}

int32_t KoraLoopbackTester::runFrames(uint32_t packets, uint32_t rounds, bool verbose) {
  // An empty key would select the first adapter of all and test an unrelated
  // network: a controller without a name has no adapter to test.
  if (m_pEthernetLoopbackHelper == nullptr || m_adapterName.empty()) {
    return fail(verbose, "ethernetLoopbackHelper.startLoopback failed=%d!\n", LOOPBACK_ADAPTER_NOT_FOUND);
  }
  // One call covers all rounds; a nonzero LoopbackResult is printed and returned as it is, for
  // example LOOPBACK_TIMEOUT as 1.
  const int32_t result =
      m_pEthernetLoopbackHelper->startLoopback(m_adapterName.c_str(), packets, rounds, FRAME_RETRIES);
  return result != 0 ? fail(verbose, "ethernetLoopbackHelper.startLoopback failed=%d!\n", result) : 0;
}

int32_t KoraLoopbackTester::loopbackAtSpeed(bool external, uint32_t speed, uint32_t packets, bool verbose) {
  // A stopped test does not force the PHY into yet another loopback only to
  // put it back at once.
  if (m_stopRequested) {
    return LOOPBACK_STOPPED;
  }
  int32_t result = external ? configExternalLoopback(speed, verbose) : configInternalLoopback(speed, verbose);
  // A stop during the link waits ends them early: no configuration failed.
  if (m_stopRequested) {
    return LOOPBACK_STOPPED;
  }
  if (result != 0) {
    return fail(verbose, external ? "configExternalLoopback failed=%d!\n" : "configInternalLoopback failed=%d!\n",
                result);
  }
  // One round of frames per speed; runFrames has already printed its own failure.
  if ((result = runFrames(packets, 1, verbose)) != 0) {
    return result;
  }
  if (verbose) {
    std::printf("Pass %s!\n", speedText(speed));
  }
  return 0;
}

int32_t KoraLoopbackTester::externalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose) {
  return loopbackAtSpeed(true, speed, packets, verbose);
}

int32_t KoraLoopbackTester::internalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose) {
  return loopbackAtSpeed(false, speed, packets, verbose);
}

int32_t KoraLoopbackTester::loopbackTest(bool external, uint32_t packets, uint32_t loops, bool verbose) {
  if (m_pKoraDriverInterface == nullptr || m_pOstrelManager == nullptr) {
    return -1;
  }
  // Entered once for all loops; a failure here is printed only for the internal test.
  int32_t result = m_pKoraDriverInterface->initLoopback();
  if (result != 0) {
    return fail(verbose && !external, "m_pKoraDriverInterface.initLoopback failed=%d!\n", result);
  }
  // With loops at 0 no speed is tested, and the diagnostic state is left at once.
  for (uint32_t loop = 1; loop <= loops; ++loop) {
    for (LinkSpeed speed : TEST_SPEEDS) {
      // A failure leaves the driver in its diagnostic state and the PHY in loopback.
      if ((result = loopbackAtSpeed(external, speed, packets, verbose)) != 0) {
        return result;
      }
    }
    if (verbose) {
      std::printf("loop count=%u\n\n", loop);
    }
  }
  // Reached only when every speed of every loop has passed.
  result = m_pKoraDriverInterface->cleanLoopback();
  if (result == 0) {
    // These results are ignored: after a clean exit the external loopback goes off and the PHY
    // gets a soft reset either way.
    m_pOstrelManager->setExternalLoopbackStatus(false);
    m_pOstrelManager->softReset(true);
  }
  // Returns 0 after a clean exit; a cleanLoopback failure returns its code, which is printed only
  // for a verbose internal test.
  return fail(result != 0 && verbose && !external, "m_pKoraDriverInterface.cleanLoopback failed=%d!\n", result);
}

int32_t KoraLoopbackTester::externalLoopbackTest(uint32_t packets, uint32_t loops, bool verbose) {
  return loopbackTest(true, packets, loops, verbose);
}

int32_t KoraLoopbackTester::internalLoopbackTest(uint32_t packets, uint32_t loops, bool verbose) {
  return loopbackTest(false, packets, loops, verbose);
}

int32_t KoraLoopbackTester::agingLinkup(uint32_t speed, uint32_t count) {
  // Always verbose: the aging reports everything on standard output.
  int32_t result = configExternalLoopback(speed, true);
  if (result != 0) {
    return fail(true, "configExternalLoopback failed=%d!\n", result);
  }
  // done counts the frame runs, and count 0 ends the loop only on a register failure. Example:
  // with count 1 there is one run and one register check, then the next pass finds done 1 >= 1 and
  // restores auto-negotiation.
  for (uint32_t done = 0;;) {
    if (count != 0 && done >= count) {
      result = setAutoNegotiation(true);
      return result != 0 ? fail(true, "setAutoNegotiation failed=%d!\n", result) : 0;
    }
    ++done;
    // The result of the frame run only pauses the aging for a key press; the PHY register check
    // that follows is what can end it.
    if (runFrames(AGING_FRAMES, count, true) != 0) {
      waitForKey();  // the aging goes on after a look at the failure
    }
    // The PHY control register must still hold the forced value for this speed, or the aging ends
    // here.
    const int32_t check = checkOstrelReg(speed);
    if (check != 0) {
      std::printf("checkOstrelReg failed=%d!\n", check);
      std::printf("aging speed=%d failed, checkcount=%u\n", static_cast<int>(speed), done);
      waitForKey();
      result = setAutoNegotiation(true);
      // The register check's code is returned unless restoring auto-negotiation fails; in that
      // case the restore's code is returned instead.
      return result != 0 ? fail(true, "setAutoNegotiation failed=%d!\n", result) : check;
    }
  }
}

int32_t KoraLoopbackTester::agingTest() {
  // The only return is the first failing agingLinkup, with its code; each loop gives every speed
  // one aging run.
  for (uint32_t loop = 1;; ++loop) {
    std::printf("aging uLoopCount=%u\n", loop);
    for (LinkSpeed speed : TEST_SPEEDS) {
      const int32_t result = agingLinkup(speed, 1);
      if (result != 0) {
        std::printf("agingLinkup speed=%d failed=%d!\n", static_cast<int>(speed), result);
        return result;
      }
      // The pauses add four seconds per loop: one after each of the three speeds and one more at
      // the end of the loop.
      Sleep(AGING_PAUSE_MS);
    }
    Sleep(AGING_PAUSE_MS);
  }
}

int32_t KoraLoopbackTester::checkPhyReg(uint32_t reg, uint32_t expected) {
  if (m_pOstrelManager == nullptr) {
    return -1;
  }
  // The read callback captures by reference, so checkRead reads the same register that its failure
  // lines name; a missing manager returns -1 with nothing printed.
  return checkRead({"m_pOstrelManager readReg", "check PHY Reg"}, reg, expected,
                   [&](uint32_t* value) { return m_pOstrelManager->readReg(reg, value); });
}

int32_t KoraLoopbackTester::checkPhyExtReg(uint32_t extReg, uint32_t expected) {
  if (m_pOstrelManager == nullptr) {
    return -1;
  }
  return checkRead({"m_pOstrelManager readExtReg", "check PHY Ext Reg"}, extReg, expected,
                   [&](uint32_t* value) { return m_pOstrelManager->readExtReg(extReg, value); });
}

int32_t KoraLoopbackTester::checkGMacReg(uint32_t address, uint32_t expected) {
  if (m_pKoraGMacManager == nullptr) {
    return -1;
  }
  return checkRead({"m_pKoraGMacManager readReg", "check GMAC Reg"}, address, expected,
                   [&](uint32_t* value) { return m_pKoraGMacManager->readReg(address, value); });
}

int32_t KoraLoopbackTester::checkOstrelReg(uint32_t speed) {
  // Only the three forced speeds have an expected value; any other speed fails with 1 and prints
  // nothing.
  switch (speed) {
    case SPEED_10M:
      return checkPhyReg(PHY_REG_CONTROL, PHY_CONTROL_FORCED_10M);
    case SPEED_100M:
      return checkPhyReg(PHY_REG_CONTROL, PHY_CONTROL_FORCED_100M);
    case SPEED_1000M:
      return checkPhyReg(PHY_REG_CONTROL, PHY_CONTROL_FORCED_1000M);
    default:
      return 1;
  }
}

int32_t KoraLoopbackTester::checkGMacLinkStatus(uint32_t speed) {
  // A speed without link bits fails with 1, and the link register is not read.
  const std::optional<uint32_t> linked = gmacLinkBitsFor(static_cast<LinkSpeed>(speed));
  const int32_t result = linked ? checkGMacReg(GMAC_REG_LINK_STATUS, *linked) : 1;
  // Printed for a look only; the link decides.
  checkGMacReg(GMAC_REG_DEVICE_STABILITY, DEVICE_STABILITY_VALUE);
  return result;
}
