// The virtual controller's PHY and GMAC as the PHY and GMAC managers and the
// loopback flows see them: reset, link by cable and configuration, link
// delays on the model clock, test modes, state kept across restarts and the
// log of PHY writes.
#include <gtest/gtest.h>

#include "PhyOnController.h"
#include "SimApi.h"

namespace {

using Cable = qzsim::PhyModel::Cable;
using qzsim::LinkRate;

// The link delay is counted on the model clock. Because it is far longer than the real time a test
// takes, a link change only completes once a test calls advance(DELAY) itself, so every check made
// before that call sees the link down.
constexpr uint64_t DELAY = 60000;  // far beyond any real time a test takes

// Fixture for PHY and GMAC tests on controller 0. Each test starts with the long delay set and the
// factory link already up.
class PhyModelTest : public qztest::PhyOnController {
protected:
  void SetUp() override {
    PhyOnController::SetUp();
    // The delay must be set before advancing, so that the advance on the next line is long enough
    // for the factory link to come up.
    setLinkDelay(DELAY);
    advance(DELAY);  // the factory link is up
  }
  // Disables and re-enables controller 0 through SimApi, then reopens the driver handle on it. A
  // failed ASSERT here returns only from this helper, not from the calling test.
  void restartDriver() {
    ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, false), qzsim::SimStatus::Ok);
    ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, true), qzsim::SimStatus::Ok);
    driver.close();
    ASSERT_EQ(driver.open(0), RESULT_OK);
  }
  // Bit 0x4 of MII register 0x01 is the link status bit.
  bool phyLinkBit() { return (mii(0x01) & 0x4) != 0; }
};

TEST_F(PhyModelTest, ResetBitSelfClearsAndKeepsTheSpeedWrittenWithIt) {
  // 0xA100 is the reset bit 0x8000 plus 100 Mb/s (0x2000) and full duplex (0x0100). The reset
  // stays visible until model time moves on.
  ASSERT_EQ(phy.setSpeed(SPEED_100M, true), RESULT_OK);
  EXPECT_EQ(mii(0x00), 0xA100u) << "reset still running right after the write";
  // One advance of 1000 ends the reset, clearing 0x8000 and leaving 0x2100.
  advance(1000);
  EXPECT_EQ(mii(0x00), 0x2100u);

  ASSERT_EQ(phy.setSpeed(SPEED_1000M, true), RESULT_OK);
  // No advance is made here, so once checkSoftwareReset has returned Ok the reset has ended and
  // the 1000 Mb/s write 0x8140 reads back as 0x0140.
  EXPECT_EQ(phy.checkSoftwareReset(1000, 10), RESULT_OK);
  EXPECT_EQ(mii(0x00), 0x0140u) << "the loopback tester's register check after a forced speed";
}

// A write with the reset bit takes the speed, duplex and auto-negotiation bits
// written with it; loopback, power-down, isolate and the other control bits go
// back to their defaults (0), as on any PHY, whatever the register held or the
// write carried. Without the reset bit the register takes the value whole.
struct ControlWriteCase {
  const char* name;
  // Written first without the reset bit and settled by advance(1000), so the control register
  // holds this value when the written value arrives.
  uint32_t before;
  uint32_t written;
  uint32_t after;  // once a reset has ended
};

void PrintTo(const ControlWriteCase& c, std::ostream* os) { *os << c.name; }

// Parameterized cases derive from PhyModelTest so they get its SetUp, with the factory link up.
class PhyControlWrite : public PhyModelTest, public ::testing::WithParamInterface<ControlWriteCase> {};

TEST_P(PhyControlWrite, ResetReturnsTheModeBitsToTheirDefaults) {
  const ControlWriteCase& c = GetParam();
  ASSERT_EQ(driver.writePhyReg(0x00, c.before), RESULT_OK);
  advance(1000);
  ASSERT_EQ(driver.writePhyReg(0x00, c.written), RESULT_OK);
  // Only a write that carries 0x8000 starts a reset that can be observed still running.
  if ((c.written & 0x8000) != 0) {
    EXPECT_NE(mii(0x00) & 0x8000, 0u) << "reset still running right after the write";
  }
  EXPECT_EQ(phy.checkSoftwareReset(1000, 10), RESULT_OK);
  EXPECT_EQ(mii(0x00), c.after) << std::hex << mii(0x00);
}

// Example: PowerDownAndIsolateWrittenWithReset writes 0x9D40, which is reset 0x8000, power-down
// 0x0800, isolate 0x0400, plus 0x1140. The reset keeps only the speed, duplex and auto-negotiation
// bits, so the register settles at 0x1140.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhyControlWrite,
    ::testing::Values(
        ControlWriteCase{"ForcedThousandWithReset", 0x1140, 0x8140, 0x0140},
        ControlWriteCase{"ForcedHundredWithReset", 0x1140, 0xA100, 0x2100},
        ControlWriteCase{"ForcedTenWithReset", 0x1140, 0x8100, 0x0100},
        ControlWriteCase{"AutoNegotiationAfterInternalLoopback", 0x4140, 0xD140, 0x1140},
        ControlWriteCase{"ForcedSpeedResetWithLoopbackWritten", 0x4140, 0xC140, 0x0140},
        ControlWriteCase{"PowerDownAndIsolateWrittenWithReset", 0x1140, 0x9D40, 0x1140},
        ControlWriteCase{"PowerDownAndIsolateHeldBeforeTheReset", 0x1D40, 0x9140, 0x1140},
        ControlWriteCase{"RestartAutoNegotiationAndCollisionTestClear", 0x1140, 0x93C0, 0x1140},
        ControlWriteCase{"LoopbackWithoutResetIsKept", 0x0140, 0x4140, 0x4140},
        ControlWriteCase{"PowerDownAndIsolateWithoutResetAreKept", 0x1140, 0x1D40, 0x1D40},
        ControlWriteCase{"PlainWriteClearsLoopback", 0x4140, 0x0140, 0x0140}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* name;
  Cable cable;
  // The fastest rate the partner supports. This caps what auto-negotiation can reach, and a forced
  // speed above it gets no link.
  LinkRate partnerTop;
  LinkSpeed speed;        // SPEED_AUTO: auto-negotiation
  bool internalLoopback;
  bool externalLoopback;
  uint32_t macLink;       // GMAC 0x1004 once the link delay has passed
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PhyLink : public PhyModelTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PhyLink, ComesUpAfterTheDelayAsTheCableAllows) {
  const LinkCase& c = GetParam();
  // The new cable is allowed to settle over a full delay before the PHY is configured, so any drop
  // measured afterwards comes from the configuration alone.
  setCable(c.cable, c.partnerTop);
  advance(DELAY);
  ASSERT_EQ(phy.setSleepMode(false), RESULT_OK);
  ASSERT_EQ(phy.setExternalLoopback(c.externalLoopback), RESULT_OK);
  // As the loopback tester does: internal loopback follows a speed forced
  // without a reset (a reset would end it), the other modes a reset.
  ASSERT_EQ(phy.setSpeed(c.speed, !c.internalLoopback), RESULT_OK);
  ASSERT_EQ(phy.setInternalLoopbackStatus(c.internalLoopback), RESULT_OK);
  advance(1000);
  EXPECT_FALSE(phyLinkBit()) << "configuring the PHY drops the link";
  EXPECT_EQ(macLink(), 0u);

  advance(DELAY);
  EXPECT_EQ(macLink(), c.macLink);
  EXPECT_EQ(phyLinkBit(), c.macLink != 0);
  // Maps GMAC 0x1004 to a speed: 0x17 is 1000 Mb/s, 0x0F is 100 Mb/s, and anything else, including
  // 0 for no link, is 10 Mb/s. For cases with no link the check still passes, because no link
  // reads as 10 Mb/s.
  const LinkSpeed linked = c.macLink == 0x17 ? SPEED_1000M : c.macLink == 0x0F ? SPEED_100M : SPEED_10M;
  EXPECT_EQ(gmac.checkLinkup(linked, 50, 10), RESULT_OK);
}

// Example: PartnerTooSlowForForced1000 forces 1000 Mb/s against a partner that tops out at 100, so
// macLink stays 0. NoCableInternalLoopback1000 links at 0x17 with no cable at all.
INSTANTIATE_TEST_SUITE_P(
    Cables, PhyLink,
    ::testing::Values(
        LinkCase{"PartnerAutoNeg1000", Cable::Partner, LinkRate::M1000, SPEED_AUTO, false, false, 0x17},
        LinkCase{"PartnerAutoNeg100", Cable::Partner, LinkRate::M100, SPEED_AUTO, false, false, 0x0F},
        LinkCase{"PartnerAutoNeg10", Cable::Partner, LinkRate::M10, SPEED_AUTO, false, false, 0x07},
        LinkCase{"PartnerForced100", Cable::Partner, LinkRate::M1000, SPEED_100M, false, false, 0x0F},
        LinkCase{"PartnerExternalLoopback", Cable::Partner, LinkRate::M1000, SPEED_100M, false, true, 0},
        LinkCase{"PartnerTooSlowForForced1000", Cable::Partner, LinkRate::M100, SPEED_1000M, false, false, 0},
        LinkCase{"NoCable", Cable::None, LinkRate::M1000, SPEED_AUTO, false, false, 0},
        LinkCase{"NoCableExternalLoopback", Cable::None, LinkRate::M1000, SPEED_1000M, false, true, 0},
        LinkCase{"NoCableInternalLoopback100", Cable::None, LinkRate::M1000, SPEED_100M, true, false, 0x0F},
        LinkCase{"NoCableInternalLoopback1000", Cable::None, LinkRate::M1000, SPEED_1000M, true, false, 0x17},
        LinkCase{"PlugExternalLoopback1000", Cable::LoopbackPlug, LinkRate::M1000, SPEED_1000M, false, true, 0x17},
        LinkCase{"PlugExternalLoopback10", Cable::LoopbackPlug, LinkRate::M1000, SPEED_10M, false, true, 0x07},
        LinkCase{"PartnerInternalLoopback10", Cable::Partner, LinkRate::M1000, SPEED_10M, true, false, 0x07}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case sets the cable again and advertises one speed. Example: advertising 1000 against a
// partner limited to 100 shares no speed, giving 0. SPEED_AUTO against the same partner settles at
// 100 Mb/s, which is 0x0F.
TEST_F(PhyModelTest, AutoNegotiationPicksTheHighestCommonFullDuplexSpeed) {
  struct Case {
    LinkSpeed advertised;  // through the remote-loopback advertisement table
    LinkRate partnerTop;
    uint32_t macLink;
  } cases[] = {{SPEED_100M, LinkRate::M1000, 0x0F}, {SPEED_10M, LinkRate::M1000, 0x07},
               {SPEED_1000M, LinkRate::M1000, 0x17}, {SPEED_1000M, LinkRate::M100, 0},
               {SPEED_AUTO, LinkRate::M100, 0x0F}};
  for (const auto& c : cases) {
    setCable(Cable::Partner, c.partnerTop);
    ASSERT_EQ(phy.setRemoteLoopback(true, c.advertised), RESULT_OK);
    advance(DELAY);
    EXPECT_EQ(macLink(), c.macLink) << c.advertised << " against " << int(c.partnerTop);
  }
}

// The bit reads the model's current state. It drops as soon as the cable is pulled, with no read
// needed to clear a latched value.
TEST_F(PhyModelTest, LinkBitFollowsTheModelWithoutLatching) {
  EXPECT_TRUE(phyLinkBit());
  setCable(Cable::None);
  EXPECT_FALSE(phyLinkBit());
  advance(DELAY);
  EXPECT_FALSE(phyLinkBit());
  setCable(Cable::Partner);
  EXPECT_FALSE(phyLinkBit()) << "a new cable links after the delay";
  advance(DELAY);
  EXPECT_TRUE(phyLinkBit());
  // A second read matches the first, so reading the bit does not change it.
  EXPECT_TRUE(phyLinkBit());
}

TEST_F(PhyModelTest, SleepModeAndExternalLoopbackChangesDropTheLinkForTheDelay) {
  setCable(Cable::LoopbackPlug);
  advance(DELAY);
  using Switch = ResultCode (OstrelManager::*)(bool);
  // The cast fixes the braced list's element type to Switch, so both member pointers can be
  // iterated through one pointer-to-member call.
  for (Switch change : {static_cast<Switch>(&OstrelManager::setSleepMode), &OstrelManager::setExternalLoopback}) {
    ASSERT_EQ((phy.*change)(true), RESULT_OK);
    EXPECT_FALSE(phyLinkBit());
    advance(DELAY);
    EXPECT_TRUE(phyLinkBit()) << "the plug links again";
    // Setting the value the PHY already holds must not restart the link delay.
    ASSERT_EQ((phy.*change)(true), RESULT_OK);
    EXPECT_TRUE(phyLinkBit()) << "rewriting the same setting changes nothing";
    ASSERT_EQ((phy.*change)(false), RESULT_OK);
    EXPECT_FALSE(phyLinkBit());
    advance(DELAY);
    EXPECT_TRUE(phyLinkBit());
  }
}

// Writes to GMAC 0x1004 are discarded, and reads always return the value the PHY link gives.
TEST_F(PhyModelTest, MacLinkRegisterIsAlwaysThePhys) {
  for (uint32_t written : {0x16u, 0xFFFFFFFFu, 0u}) {
    ASSERT_EQ(gmac.writeReg(0x1004, written), RESULT_OK);
    EXPECT_EQ(macLink(), 0x17u) << std::hex << written;
  }
  setCable(Cable::None);
  // Pulling the cable clears the MAC link at once, without any advance.
  EXPECT_EQ(macLink(), 0u);
}

TEST_F(PhyModelTest, TimeOutResultsStayAsTheCallersExpect) {
  setCable(Cable::None);
  // A forced 1000 Mb/s with no cable leaves the link down for all the waits below.
  ASSERT_EQ(phy.setSpeed(SPEED_1000M, true), RESULT_OK);
  EXPECT_EQ(phy.checkLinkup(50, 10), RESULT_OK) << "a PHY link wait that runs out is not an error";
  EXPECT_EQ(gmac.checkLinkup(SPEED_1000M, 50, 10), RESULT_SPEED_MISMATCH) << "no link reads as 10 Mb/s";
  EXPECT_EQ(gmac.checkLinkup(SPEED_10M, 50, 10), RESULT_OK);
  EXPECT_EQ(gmac.checkLinkup(SPEED_AUTO, 50, 10), RESULT_OK);
}

// Round 0 restarts only the PHY through the manager, and round 1 restarts the whole driver. Both
// must keep remote loopback on, its 100 Mb/s speed, and MII 0x04 and 0x09 unchanged.
TEST_F(PhyModelTest, RemoteLoopbackAndAdvertisementSurviveRestarts) {
  ASSERT_EQ(phy.setRemoteLoopback(true, SPEED_100M), RESULT_OK);
  const uint32_t advertise = mii(0x04);
  const uint32_t gigabit = mii(0x09);
  for (int round = 0; round < 2; ++round) {
    if (round == 0) {
      ASSERT_EQ(phy.restartPhy(), RESULT_OK);
    } else {
      restartDriver();
    }
    bool on = false;
    LinkSpeed speed = SPEED_AUTO;
    ASSERT_EQ(phy.getRemoteLoopback(&on, &speed), RESULT_OK);
    EXPECT_TRUE(on) << round;
    EXPECT_EQ(speed, SPEED_100M) << round;
    EXPECT_EQ(mii(0x04), advertise) << round;
    EXPECT_EQ(mii(0x09), gigabit) << round;
  }
  ASSERT_EQ(phy.setRemoteLoopback(false, SPEED_AUTO), RESULT_OK);
  bool on = true;
  LinkSpeed speed = SPEED_AUTO;
  ASSERT_EQ(phy.getRemoteLoopback(&on, &speed), RESULT_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(speed, SPEED_100M) << "switching off leaves the advertisement";
}

// A driver restart brings the control register back to 0x1140: auto-negotiation on and the 1000
// Mb/s full-duplex bits set. After the delay the factory partner links at 1000 Mb/s.
TEST_F(PhyModelTest, DriverRestartEndsLoopbackAndReturnsToAutoNegotiation) {
  ASSERT_EQ(phy.setExternalLoopback(true), RESULT_OK);
  ASSERT_EQ(phy.setSpeed(SPEED_100M, false), RESULT_OK);
  ASSERT_EQ(phy.setInternalLoopbackStatus(true), RESULT_OK);
  restartDriver();
  EXPECT_EQ(mii(0x00), 0x1140u);
  bool external = true;
  ASSERT_EQ(phy.getExternalLoopbackStatus(&external), RESULT_OK);
  EXPECT_FALSE(external);
  advance(DELAY);
  EXPECT_EQ(macLink(), 0x17u);
}

// start enters a test mode through the manager. described is the text the model's
// testMode().describe() must then give.
struct TestModeCase {
  const char* name;
  std::function<ResultCode(OstrelManager&)> start;
  const char* described;
};

void PrintTo(const TestModeCase& c, std::ostream* os) { *os << c.name; }

class PhyTestModeOnController : public PhyModelTest, public ::testing::WithParamInterface<TestModeCase> {};

TEST_P(PhyTestModeOnController, HoldsTheLinkDownUntilAControlWriteEndsIt) {
  const TestModeCase& c = GetParam();
  // Gives extended register 0x0A a known earlier value, so the test can check that ending a 10
  // Mb/s signal restores it.
  setExt(0x0A, 0x3A08);
  const uint32_t gigabitBefore = mii(0x09);
  ASSERT_EQ(c.start(phy), RESULT_OK);
  EXPECT_EQ(state().phy.testMode().describe(), c.described);
  advance(DELAY);
  EXPECT_EQ(macLink(), 0u) << "the PHY sends its test signal";

  ASSERT_EQ(phy.restartPhy(), RESULT_OK);
  EXPECT_EQ(state().phy.testMode().describe(), "none");
  EXPECT_EQ(mii(0x09) & 0xE000, 0u);
  EXPECT_EQ(ext(0x0A), 0x3A08u) << "the 10 Mb/s test signal gives way to the previous setting";
  // A prefix check. Modes starting with "1000M" write their own bits into MII 0x09, so for those
  // modes only the test bits 0xE000 are checked to be cleared.
  if (std::string(c.described).rfind("1000M", 0) != 0) {
    EXPECT_EQ(mii(0x09), gigabitBefore);
  }
  advance(DELAY);
  EXPECT_NE(macLink(), 0u) << "the forced speed links again with the partner";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PhyTestModeOnController,
    ::testing::Values(
        TestModeCase{"Signal10M3", [](OstrelManager& m) { return m.startTestMode10M(3); }, "10M signal 3"},
        TestModeCase{"Signal10M5", [](OstrelManager& m) { return m.startTestMode(SPEED_10M, 5); }, "10M signal 5"},
        TestModeCase{"Test100M", [](OstrelManager& m) { return m.startTestMode100M(); }, "100M"},
        TestModeCase{"Test1000M2", [](OstrelManager& m) { return m.startTestMode1000M(2); }, "1000M mode 2"},
        TestModeCase{"Test1000M4", [](OstrelManager& m) { return m.startTestMode(SPEED_1000M, 4); }, "1000M mode 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhyModelTest, ForcingHundredWithoutTheTestBitIsNoTestMode) {
  // 0x0002 is written to MII 0x10, but with no test bit in 0x09 the forced speeds that follow stay
  // ordinary, and the link comes up at 100 Mb/s.
  ASSERT_EQ(phy.writeReg(0x10, 0x0002), RESULT_OK);
  ASSERT_EQ(phy.setSpeed(SPEED_1000M, true), RESULT_OK);  // the 1000 Mb/s sequence's own order
  ASSERT_EQ(phy.setSpeed(SPEED_100M, true), RESULT_OK);
  EXPECT_EQ(state().phy.testMode().describe(), "none");
  advance(DELAY);
  EXPECT_EQ(macLink(), 0x0Fu);
}

TEST_F(PhyModelTest, ANewTestModeReplacesTheRunningOne) {
  setExt(0x0A, 0x3A08);
  // The second write to extended register 0x0A replaces the first write's 10 Mb/s signal instead
  // of adding to it.
  ASSERT_EQ(phy.writeExtReg(0x0A, 0x0209), RESULT_OK);
  ASSERT_EQ(phy.writeExtReg(0x0A, 0x020C), RESULT_OK);
  EXPECT_EQ(state().phy.testMode().describe(), "10M signal 4");
  // Any write to MII 0x09 ends the 10 Mb/s signal and puts extended register 0x0A back to 0x3A08.
  ASSERT_EQ(phy.writeReg(0x09, 0x2200), RESULT_OK);
  EXPECT_EQ(ext(0x0A), 0x3A08u) << "the 10 Mb/s signal ended";
  ASSERT_EQ(phy.writeReg(0x09, 0x5A00), RESULT_OK);
  EXPECT_EQ(mii(0x09), 0x5A00u);
  EXPECT_EQ(state().phy.testMode().describe(), "1000M mode 2");
  ASSERT_EQ(phy.restartPhy(), RESULT_OK);
  // The restart clears only the test bits 0xE000 of MII 0x09: 0x5A00 & ~0xE000 = 0x1A00.
  EXPECT_EQ(mii(0x09), 0x1A00u);
  EXPECT_EQ(ext(0x0A), 0x3A08u);
}

TEST_F(PhyModelTest, WriteLogKeepsTheExactSequenceAndIsBounded) {
  clearWrites();
  ASSERT_EQ(phy.startTestMode1000M(2), RESULT_OK);
  // The log holds each write as a register and value pair, in the order issued, including the
  // reset write 0x8140.
  EXPECT_EQ(writes(), (Writes{{0x10, 0x0002}, {0x00, 0x8140}, {0x09, 0x5A00}, {0x1E, 0x0000}, {0x1F, 0x8140}}));

  clearWrites();
  for (uint32_t i = 0; i < 300; ++i) {
    ASSERT_EQ(phy.writeReg(0x1E, i), RESULT_OK);
  }
  const Writes log = writes();
  // The log keeps only the newest 256 writes. Of the 300 writes, the first kept is value 300 - 256
  // = 44 and the last is 299.
  ASSERT_EQ(log.size(), 256u);
  EXPECT_EQ(log.front(), (std::pair<uint32_t, uint32_t>{0x1E, 44}));
  EXPECT_EQ(log.back(), (std::pair<uint32_t, uint32_t>{0x1E, 299}));
}

TEST_F(PhyModelTest, ExtendedRegistersKeepAllSixteenBits) {
  // The registers are spread from 0x00 up to 0xFFFF, and each must store all sixteen bits, both
  // the high bit 0x8000 and the low bit 0x0001.
  for (uint32_t reg : {0x00u, 0x0Au, 0x27u, 0x40u, 0x57u, 0xA000u, 0xA006u, 0xFFFFu}) {
    ASSERT_EQ(phy.writeExtReg(reg, 0xFFFF), RESULT_OK);
    EXPECT_EQ(ext(reg), 0xFFFFu) << std::hex << reg;
    ASSERT_EQ(phy.writeExtReg(reg, 0x8001), RESULT_OK);
    EXPECT_EQ(ext(reg), 0x8001u) << std::hex << reg;
  }
  uint32_t value = 0;
  EXPECT_NE(phy.readReg(32, &value), RESULT_OK) << "MII registers stop at 31";
}

}  // namespace

namespace {

// The loopback tester's and the console tester's PHY sequences, as they run
// them, against a controller whose link comes back at once.
class LoopbackFlows : public qztest::PhyOnController {
protected:
  // With a link delay of 0 the link follows each change at once, so these flows never call
  // advance.
  void SetUp() override {
    PhyOnController::SetUp();
    setLinkDelay(0);
  }
  // The loopback tester's external-loopback configuration, step by step.
  void configureExternal(LinkSpeed speed) {
    ASSERT_EQ(phy.setSleepMode(false), RESULT_OK);
    ASSERT_EQ(phy.setExternalLoopback(true), RESULT_OK);
    // The reset on this write ends any internal loopback, which is why external loopback is
    // enabled before it.
    ASSERT_EQ(phy.setSpeed(speed, true), RESULT_OK);
    ASSERT_EQ(phy.checkSoftwareReset(1000, 10), RESULT_OK);
    ASSERT_EQ(phy.checkLinkup(5000, 10), RESULT_OK);
    ASSERT_EQ(gmac.checkLinkup(speed, 5000, 10), RESULT_OK);
  }
  void configureInternal(LinkSpeed speed) {
    ASSERT_EQ(phy.setSleepMode(false), RESULT_OK);
    ASSERT_EQ(phy.setExternalLoopback(false), RESULT_OK);
    // Forced without a reset, because a reset would end the internal loopback enabled next.
    ASSERT_EQ(phy.setSpeed(speed, false), RESULT_OK);
    ASSERT_EQ(phy.setInternalLoopbackStatus(true), RESULT_OK);
    ASSERT_EQ(phy.checkLinkup(5000, 10), RESULT_OK);
    ASSERT_EQ(gmac.checkLinkup(speed, 5000, 10), RESULT_OK);
  }
};

struct SpeedCase {
  LinkSpeed speed;
  uint32_t control;  // MII 0x00 once forced
  uint32_t macLink;
};
// MII 0x00 once each speed is forced: 1000 Mb/s gives 0x0140, 100 gives 0x2100, 10 gives 0x0100.
// The GMAC values are 0x17, 0x0F and 0x07.
constexpr SpeedCase SPEEDS[] = {{SPEED_1000M, 0x0140, 0x17}, {SPEED_100M, 0x2100, 0x0F}, {SPEED_10M, 0x0100, 0x07}};

TEST_F(LoopbackFlows, ExternalLoopbackThroughThePlugAtEverySpeed) {
  setCable(qzsim::PhyModel::Cable::LoopbackPlug);
  for (const SpeedCase& s : SPEEDS) {
    configureExternal(s.speed);
    EXPECT_EQ(mii(0x00), s.control) << s.speed;
    EXPECT_EQ(macLink(), s.macLink) << s.speed;
  }
  ASSERT_EQ(phy.setSpeed(SPEED_AUTO, true), RESULT_OK);
  ASSERT_EQ(phy.checkSoftwareReset(1000, 10), RESULT_OK);
  // The loop ends on 10 Mb/s, so 0x1000 | 0x0100 = 0x1100.
  EXPECT_EQ(mii(0x00), 0x1100u) << "auto-negotiation on, the last forced speed's bits kept";
  EXPECT_EQ(macLink(), 0x17u) << "the plug answers our own advertisement";
}

TEST_F(LoopbackFlows, InternalLoopbackWithoutACableAtEverySpeed) {
  setCable(qzsim::PhyModel::Cable::None);
  for (const SpeedCase& s : SPEEDS) {
    configureInternal(s.speed);
    // Internal loopback adds 0x4000 to the forced value, for example 0x2100 | 0x4000 = 0x6100.
    EXPECT_EQ(mii(0x00), s.control | 0x4000) << s.speed;
    EXPECT_EQ(macLink(), s.macLink) << s.speed;
  }
  // The tester's restore: its reset ends the loopback, so without a cable the
  // link is gone.
  ASSERT_EQ(phy.setSpeed(SPEED_AUTO, true), RESULT_OK);
  ASSERT_EQ(phy.checkSoftwareReset(1000, 10), RESULT_OK);
  EXPECT_EQ(mii(0x00), 0x1100u) << "auto-negotiation on, the last forced speed's bits kept";
  EXPECT_EQ(mii(0x01) & 0x4, 0u);
}

// Loopwarden's own request sequence: preparation, forced speed with reset,
// waiting for BMCR to read back without the reset bit, link; then its cleanup.
TEST_F(LoopbackFlows, ConsoleTesterCableSequence) {
  setCable(qzsim::PhyModel::Cable::LoopbackPlug);
  const uint32_t forced[][2] = {{0x8140, 0x17}, {0xA100, 0x0F}, {0x8100, 0x07}};
  // Each pair is the control value to write with its reset bit, and the GMAC 0x1004 value expected
  // once the link is up.
  for (const auto& [bmcr, macLinkExpected] : forced) {
    // Written in exactly the tester's order: pairs of writes to registers 30 and 31, then the
    // control register.
    for (auto [reg, value] : Writes{{30, 0x27}, {31, 0x6812}, {30, 0x0A}, {31, 0x3A18}, {0, bmcr}}) {
      ASSERT_EQ(driver.writePhyReg(reg, value), RESULT_OK);
    }
    int reads = 0;
    uint32_t value = 0;
    // Up to ten polls 10 ms apart, waiting for the control value without its reset bit. Example:
    // 0xA100 & 0x7FFF = 0x2100.
    do {
      Sleep(10);
      ASSERT_EQ(driver.readPhyReg(0, &value), RESULT_OK);
    } while (value != (bmcr & 0x7FFF) && ++reads < 10);
    EXPECT_EQ(value, bmcr & 0x7FFF) << "the reset ends within ten 10 ms polls";
    EXPECT_NE(mii(0x01) & 0x4, 0u);
    EXPECT_EQ(macLink(), macLinkExpected);
  }
  // The tester's cleanup ends with 0x9140, a reset that returns the PHY to auto-negotiation. It
  // settles at 0x1140.
  for (auto [reg, value] : Writes{{30, 0x27}, {31, 0xE812}, {30, 0x0A}, {31, 0x3A08}, {0, 0x9140}}) {
    ASSERT_EQ(driver.writePhyReg(reg, value), RESULT_OK);
  }
  EXPECT_EQ(phy.checkSoftwareReset(100, 10), RESULT_OK);
  EXPECT_EQ(mii(0x00), 0x1140u);
}

TEST_F(LoopbackFlows, ConsoleTesterPhyLoopbackWithoutACable) {
  setCable(qzsim::PhyModel::Cable::None);
  // 0x4140 is loopback 0x4000 plus 1000 Mb/s full duplex, written without a reset, so the loopback
  // stays on. With no delay it links at 0x17 even without a cable.
  ASSERT_EQ(driver.writePhyReg(0, 0x4140), RESULT_OK);
  EXPECT_NE(mii(0x01) & 0x4, 0u);
  EXPECT_EQ(macLink(), 0x17u);
}

}  // namespace
