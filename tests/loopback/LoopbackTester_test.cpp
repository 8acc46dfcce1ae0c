// The loopback tester against the virtual controller, on the virtual wire:
// configurations, frame tests at each speed, the driver's diagnostic state,
// remote loopback and register checks. The system's fixed waits run on the
// model's clock (QZ6295_SIM_SLEEP=virtual), so no test waits for them.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "KoraDriverInterface_Win.h"
#include "KoraLoopbackTester.h"
#include "LoopbackResult.h"
#include "StdoutCapture.h"
#include "WireFixture.h"

namespace {

using qzsim::PhyModel;

// Each test starts with the driver opened on controller 0 and the tester initialized against the
// fixture's controller name. The fixture also reads and writes the simulation's state store
// directly, so a test can change the modelled controller between tester calls or inspect what the
// tester left in it.
class TesterWireTest : public qztest::LoopbackPlugFixture {
protected:
  // Returns early when the base fixture skipped or failed, so no driver is opened on a wire that
  // was never built. What initialize prints is captured and dropped, keeping it out of the test
  // log.
  void SetUp() override {
    LoopbackPlugFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(RESULT_OK, driver.open(0));
    qztest::StdoutCapture printed;
    const int32_t result = tester.initialize(&driver, controllerName.c_str());
    printed.text();
    ASSERT_EQ(0, result);
  }
  // The tester is released before the driver closes, because release takes the controller out of
  // the diagnostic state (see ReleaseLeavesTheDiagnosticState) and does so through the driver that
  // is still open.
  void TearDown() override {
    tester.release();
    driver.close();
    LoopbackPlugFixture::TearDown();
  }

  // Loads controller 0's state from the simulation root and hands it to change together with the
  // model clock's current time in ms. It then saves the state back. A failed load or save stops
  // the test with the session's error text. The time is passed because PHY changes such as
  // setCable take a timestamp.
  template <class Change>
  void changeController(Change change) {
    qzsim::StateStore store{qzsim::SimRoot(root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    ASSERT_TRUE(session.load(0, state)) << session.error();
    change(state, session.clock().nowMs());
    ASSERT_TRUE(session.save(state)) << session.error();
  }
  void setCable(PhyModel::Cable cable) {
    changeController([&](qzsim::ControllerState& s, uint64_t now) { s.phy.setCable(cable, now); });
  }
  // Loads a fresh copy of controller 0's state on each call, so successive calls see what the
  // tester did in between. It also records the model time for controlRegister. EXPECT is used here
  // because ASSERT cannot appear in a function that returns a value.
  qzsim::ControllerState controller() {
    qzsim::StateStore store{qzsim::SimRoot(root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    EXPECT_TRUE(session.load(0, state)) << session.error();
    m_now = session.clock().nowMs();
    return state;
  }
  // Reads MII register 0 at the time that controller() just recorded. Since C++17 the object
  // expression controller() is evaluated before the argument m_now, so the time passed is the
  // fresh one.
  uint16_t controlRegister() { return controller().phy.readMii(0, m_now); }

  // Runs a tester call with its standard output captured in `output`. A late
  // echo costs a retry and prints a timeout line; that is the retry budget at
  // work, not the tester's output, so those lines are taken out.
  int32_t run(const std::function<int32_t()>& call) {
    qztest::StdoutCapture printed;
    const int32_t result = call();
    output = withoutTimeoutLines(printed.text());
    return result;
  }
  // Erases each occurrence of the prefix together with the run of digits after it, e.g. "retry=12"
  // loses both digits. Whatever follows the number is kept. The search resumes at the erase point,
  // so back-to-back occurrences are all removed.
  static std::string withoutTimeoutLines(std::string text) {
    const std::string line = "[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper recv_data timeout!, retry=";
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at)) {
      size_t end = at + line.size();
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
      }
      text.erase(at, end - at);
    }
    return text;
  }

  KoraDriverInterface_Win driver;
  KoraLoopbackTester tester;
  // Holds the filtered output of the most recent run call only.
  std::string output;

private:
  // Model time in ms of the last controller() read; only controlRegister uses it.
  uint64_t m_now = 0;
};

// One row per speed the tests walk: the driver's speed constant, the text the tester prints in its
// Pass line, and the register values expected at that speed.
struct SpeedCase {
  uint32_t speed;
  const char* text;
  uint16_t control;  // the PHY's control register, forced full duplex
  uint32_t gmacStatus;
};

// The same order the full test prints its Pass lines in. Three rows at 200 frames each give the
// 600 reflected frames expected in the first test.
const SpeedCase SPEEDS[] = {
    {SPEED_1000M, "1000Mbps", 0x0140, 0x17},
    {SPEED_100M, "100Mbps", 0x2100, 0x0F},
    {SPEED_10M, "10Mbps", 0x0100, 0x07},
};

// With the plug in place every frame is reflected by the wire, 3 speeds × 200 frames = 600. A
// register check that passes prints nothing, so output is empty after both checks.
TEST_F(TesterWireTest, ExternalLoopbackPassesAtEachSpeedThroughThePlug) {
  for (const SpeedCase& c : SPEEDS) {
    EXPECT_EQ(0, run([&] { return tester.externalLoopbackAtSpeed(c.speed, 200, true); })) << c.text << output;
    EXPECT_EQ(std::string("Pass ") + c.text + "!\n", output);
    EXPECT_EQ(0, run([&] { return tester.checkOstrelReg(c.speed); })) << output;
    EXPECT_EQ(0, run([&] { return tester.checkGMacLinkStatus(c.speed); })) << output;
    EXPECT_EQ("", output);
  }
  EXPECT_EQ(600u, wireStatus().framesReflected);
}

// The internal loopback does not need the wire, so the cable is removed first. After each speed
// the control register must be the row's forced value plus only the loopback bit, e.g. 0x2100 |
// 0x4000 = 0x6100 at 100 Mbps.
TEST_F(TesterWireTest, InternalLoopbackPassesAtEachSpeedWithoutACable) {
  setCable(PhyModel::Cable::None);
  for (const SpeedCase& c : SPEEDS) {
    EXPECT_EQ(0, run([&] { return tester.internalLoopbackAtSpeed(c.speed, 200, true); })) << c.text << output;
    EXPECT_EQ(std::string("Pass ") + c.text + "!\n", output);
    EXPECT_EQ(c.control | 0x4000, controlRegister()) << "internal loopback at the forced speed, no reset";
  }
}

TEST_F(TesterWireTest, WithoutACableTheExternalLoopbackFails) {
  setCable(PhyModel::Cable::None);
  // The PHY's link wait runs out without link, which is no error in itself:
  // at 1000 Mbps the MAC's speed bits then disagree, at 10 Mbps they happen to
  // agree and the frames are lost on the wire instead.
  EXPECT_EQ(RESULT_SPEED_MISMATCH, run([&] { return tester.externalLoopbackAtSpeed(SPEED_1000M, 200, true); }));
  // Each failing layer prints its own line with the code it got, the inner call first.
  EXPECT_EQ("koraGMacManager.checkLinkup failed=2!\nconfigExternalLoopback failed=2!\n", output);
  EXPECT_EQ(LOOPBACK_TIMEOUT, run([&] { return tester.externalLoopbackAtSpeed(SPEED_10M, 200, true); }));
  EXPECT_NE(std::string::npos, output.find("ethernetLoopbackHelper.startLoopback failed=1!\n")) << output;
  // Neither failing run got a single frame reflected.
  EXPECT_EQ(0u, wireStatus().framesReflected);
}

// "wire open" stops the reflection while the link stays up, so every frame times out. With verbose
// false no failure line may be printed.
TEST_F(TesterWireTest, WithTheReflectionStoppedFramesTimeOut) {
  sim("wire open");
  EXPECT_EQ(LOOPBACK_TIMEOUT, run([&] { return tester.externalLoopbackAtSpeed(SPEED_100M, 200, false); }));
  EXPECT_EQ(std::string::npos, output.find("failed=")) << "quiet unless verbose: " << output.substr(0, 200);
}

// externalLoopbackTest(20, 2, true) walks the three speeds twice, each loop ending with its count
// line and a blank line. Afterwards the driver is out of the diagnostic state and the PHY is back
// on auto-negotiation and out of external loopback.
TEST_F(TesterWireTest, FullTestWalksTheSpeedsAndLeavesTheDriverAndPhyAsFound) {
  EXPECT_TRUE(controller().driver.diagnostic) << "initialize enters the diagnostic state";
  EXPECT_EQ(0, run([&] { return tester.externalLoopbackTest(20, 2, true); })) << output;
  EXPECT_EQ("Pass 1000Mbps!\nPass 100Mbps!\nPass 10Mbps!\nloop count=1\n\n"
            "Pass 1000Mbps!\nPass 100Mbps!\nPass 10Mbps!\nloop count=2\n\n",
            output);
  EXPECT_FALSE(controller().driver.diagnostic);
  EXPECT_NE(0, controlRegister() & 0x1000) << "auto-negotiation again";
  EXPECT_EQ(0, controller().phy.readExt(0x0A) & 0x0010) << "out of external loopback: a partner can link";

  // Forcing 100 Mbps internal loopback turns auto-negotiation off. internalLoopbackTest with a
  // loop count of 0 runs no frames and prints nothing, yet it still has to switch auto-negotiation
  // back on and leave the diagnostic state.
  ASSERT_EQ(0, run([&] { return tester.configInternalLoopback(SPEED_100M, true); })) << output;
  ASSERT_EQ(0, controlRegister() & 0x1000);
  EXPECT_EQ(0, run([&] { return tester.internalLoopbackTest(20, 0, true); }));
  EXPECT_EQ("", output);
  EXPECT_FALSE(controller().driver.diagnostic) << "entered and left even with no loop";
  EXPECT_NE(0, controlRegister() & 0x1000) << "auto-negotiation again even with no loop";
}

// NotifyDriverLoopbackStatus sets the driver's diagnostic flag either way. After release the
// tester has no driver, so the same call returns -1.
TEST_F(TesterWireTest, ReleaseLeavesTheDiagnosticState) {
  EXPECT_EQ(0, tester.NotifyDriverLoopbackStatus(false));
  EXPECT_FALSE(controller().driver.diagnostic);
  EXPECT_EQ(0, tester.NotifyDriverLoopbackStatus(true));
  EXPECT_TRUE(controller().driver.diagnostic);
  tester.release();
  EXPECT_FALSE(controller().driver.diagnostic);
  EXPECT_EQ(-1, tester.NotifyDriverLoopbackStatus(true));
}

// A single aging count at 100 Mbps ends silently, with auto-negotiation enabled and external
// loopback off.
TEST_F(TesterWireTest, AgingPassesOneCountAndReturnsToAutoNegotiation) {
  EXPECT_EQ(0, run([&] { return tester.agingLinkup(SPEED_100M, 1); })) << output;
  EXPECT_EQ("", output);
  EXPECT_NE(0, controlRegister() & 0x1000);
  EXPECT_EQ(0, controller().phy.readExt(0x0A) & 0x0010) << "out of external loopback";
}

// Speed 4 lies past the three speed constants: configuration stops at the first setter and no
// frame is sent. checkOstrelReg refuses both 0 and 4 with 1 and prints nothing, unlike the
// register mismatches in the next test, which print the value they read.
TEST_F(TesterWireTest, SpeedsBeyondTheTableFailWithoutReading) {
  EXPECT_EQ(RESULT_NOT_APPLICABLE, run([&] { return tester.externalLoopbackAtSpeed(4, 200, true); }));
  EXPECT_EQ("ostrelManager.setSpeed failed=1!\nconfigExternalLoopback failed=1!\n", output);
  for (uint32_t speed : {0u, 4u}) {
    EXPECT_EQ(1, run([&] { return tester.checkOstrelReg(speed); }));
    EXPECT_EQ("", output);
  }
}

TEST_F(TesterWireTest, RegisterChecksPrintWhatTheyRead) {
  // Forcing 1000 Mbps internal loopback leaves the control register at 0x4140, the row's 0x0140
  // plus the loopback bit, so a check against 0x0140 fails and prints it. checkOstrelReg for 100
  // Mbps fails against this setting, while GMAC register 0x1004 matches the 1000 Mbps row's 0x17.
  ASSERT_EQ(0, run([&] { return tester.configInternalLoopback(SPEED_1000M, true); })) << output;
  EXPECT_EQ(1, run([&] { return tester.checkPhyReg(0, 0x0140); }));
  EXPECT_EQ("check PHY Reg 0x0000 failed, value = 0x4140\n", output);
  EXPECT_EQ(1, run([&] { return tester.checkOstrelReg(SPEED_100M); }));
  EXPECT_EQ(0, run([&] { return tester.checkGMacReg(0x1004, 0x17); }));
  EXPECT_EQ(1, run([&] { return tester.checkPhyExtReg(0x0A, 0x1234); }));
  // Only the prefix is compared, because the extension register's value is left to the model.
  EXPECT_EQ(0u, output.find("check PHY Ext Reg 0x000A failed, value = 0x")) << output;

  // A stability value other than 0x111 is printed, but the link decides.
  changeController([](qzsim::ControllerState& s, uint64_t) { s.gmac.write(0x1188, 0x0110); });
  // At 1000 Mbps the result is still 0 even though 0x1188 no longer holds 0x111. The value is
  // printed, but the link decides. Asking for auto speed gives 1.
  EXPECT_EQ(0, run([&] { return tester.checkGMacLinkStatus(SPEED_1000M); }));
  EXPECT_EQ("check GMAC Reg 0x1188 failed, value = 0x0110\n", output);
  EXPECT_EQ(1, run([&] { return tester.checkGMacLinkStatus(SPEED_AUTO); }));
}

TEST_F(TesterWireTest, RemoteLoopbackReadsBackWhatWasSet) {
  ASSERT_EQ(0, tester.setRemoteLoopback(true, SPEED_100M));
  bool enabled = false;
  // Starts at 99, a value that is not a speed constant, so a speed that was never written back
  // would show.
  uint32_t speed = 99;
  ASSERT_EQ(0, tester.getRemoteLoopback(&enabled, &speed));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(uint32_t{SPEED_100M}, speed);
  // Disabling is checked through the flag alone; the speed read back afterwards is not asserted.
  ASSERT_EQ(0, tester.setRemoteLoopback(false, SPEED_AUTO));
  ASSERT_EQ(0, tester.getRemoteLoopback(&enabled, &speed));
  EXPECT_FALSE(enabled);
}

TEST_F(TesterWireTest, AControllerWithoutANameTestsNoAdapter) {
  // Re-initializing with an empty name leaves the helper no adapter to match. The frame test
  // therefore ends with -1 from startLoopback before any frame reaches the wire.
  ASSERT_EQ(0, tester.initialize(&driver, ""));
  EXPECT_EQ(LOOPBACK_ADAPTER_NOT_FOUND, run([&] { return tester.externalLoopbackAtSpeed(SPEED_1000M, 20, true); }));
  EXPECT_EQ("ethernetLoopbackHelper.startLoopback failed=-1!\n", output);
  EXPECT_EQ(0u, wireStatus().framesIn) << "nothing was sent anywhere";
}

// A stop from another thread ends a running frame test at its next frame;
// after it no loopback is configured, while the steps that put the
// controller back still work.
TEST_F(TesterWireTest, AStopEndsTheRunningTestAndLeavesTheRestoreWorking) {
  setCable(PhyModel::Cable::None);
  // A frame count far too large to finish, so the run is still going when the stop arrives.
  constexpr uint32_t kFrames = 1000000;
  int32_t result = 0;
  qztest::StdoutCapture printed;
  // The run goes on its own thread. The main thread polls the wire's reflected count every 5 ms,
  // for up to 60 s, until at least 10 frames have gone by.
  std::thread test([&] { result = tester.internalLoopbackAtSpeed(SPEED_1000M, kFrames, false); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  uint64_t before = 0;
  while ((before = wireStatus().framesReflected) < 10 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // join must come before result is read, because the test thread writes result.
  tester.requestStop();
  test.join();
  printed.text();
  ASSERT_GE(before, 10u) << "the test was under way when it was stopped";
  EXPECT_EQ(LOOPBACK_STOPPED, result);
  EXPECT_LT(wireStatus().framesReflected, kFrames);

  // The PHY write log is cleared so the next two calls can be shown to write nothing. The stop
  // stays in force, and both return LOOPBACK_STOPPED without configuring anything.
  sim("set 0 phy-log clear");
  EXPECT_EQ(LOOPBACK_STOPPED, run([&] { return tester.internalLoopbackAtSpeed(SPEED_100M, 200, true); }));
  EXPECT_EQ(LOOPBACK_STOPPED, run([&] { return tester.externalLoopbackAtSpeed(SPEED_10M, 200, true); }));
  EXPECT_TRUE(controller().phy.writeLog().writes().empty()) << "no loopback configured after the stop";

  // Leaving the diagnostic state and restoring auto-negotiation still work after the stop. The
  // mask 0x9000 keeps the reset bit and the auto-negotiation enable bit, so 0x1000 means
  // auto-negotiation is on and the reset has finished.
  EXPECT_EQ(0, tester.NotifyDriverLoopbackStatus(false));
  EXPECT_FALSE(controller().driver.diagnostic);
  EXPECT_EQ(0, run([&] { return tester.setAutoNegotiation(false); }));
  EXPECT_EQ(0x1000, controlRegister() & 0x9000) << "auto-negotiation again, the reset done";
}

// A tester with no driver: initialize refuses nullptr with -1, and every call listed then returns
// -1 and prints nothing. Each call carries its name so a failing expectation says which call it
// was.
TEST(TesterWithoutDriverTest, EveryCallNeedingACollaboratorGivesMinusOne) {
  KoraLoopbackTester tester;
  EXPECT_EQ(-1, tester.initialize(nullptr, "Kelvarine"));
  bool enabled = false;
  uint32_t speed = 0;
  const std::pair<const char*, std::function<int32_t()>> calls[] = {
      {"NotifyDriverLoopbackStatus", [&] { return tester.NotifyDriverLoopbackStatus(true); }},
      {"getRemoteLoopback", [&] { return tester.getRemoteLoopback(&enabled, &speed); }},
      {"setRemoteLoopback", [&] { return tester.setRemoteLoopback(true, SPEED_100M); }},
      {"configExternalLoopback", [&] { return tester.configExternalLoopback(SPEED_100M, true); }},
      {"configInternalLoopback", [&] { return tester.configInternalLoopback(SPEED_100M, true); }},
      {"setAutoNegotiation", [&] { return tester.setAutoNegotiation(true); }},
      {"checkPhyReg", [&] { return tester.checkPhyReg(0, 0); }},
      {"checkPhyExtReg", [&] { return tester.checkPhyExtReg(0, 0); }},
      {"checkGMacReg", [&] { return tester.checkGMacReg(0x1004, 0); }},
      {"checkOstrelReg", [&] { return tester.checkOstrelReg(SPEED_10M); }},
      {"checkGMacLinkStatus", [&] { return tester.checkGMacLinkStatus(SPEED_10M); }},
      {"externalLoopbackTest", [&] { return tester.externalLoopbackTest(1, 1, true); }},
      {"internalLoopbackTest", [&] { return tester.internalLoopbackTest(1, 1, true); }},
  };
  for (const auto& [name, call] : calls) {
    // A fresh capture for each call, so one call's printing cannot be charged to the next.
    qztest::StdoutCapture printed;
    EXPECT_EQ(-1, call()) << name;
    EXPECT_EQ("", printed.text()) << name;
  }
}

} // namespace
