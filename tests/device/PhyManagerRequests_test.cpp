// The PHY and GMAC managers' request sequences over a recording driver link:
// read-modify-write rules, failed reads, speed values and poll counts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KoraGMacManager.h"
#include "OstrelManager.h"
#include "RecordingPhyDriver.h"
#include "ScopedEnv.h"
#include "TempSimRoot.h"

using qztest::PhyRequest;
using qztest::RecordingPhyDriver;

namespace {

// A negative code the recording driver returns for an injected failure. The tests check that the
// managers hand it back unchanged.
constexpr ResultCode DRIVER_FAILURE = -7;

// Builds the logged form of a PHY register write, for comparing against driver.writes() and
// driver.log.
PhyRequest wr(uint32_t reg, uint32_t value) { return {PhyRequest::WritePhy, reg, value}; }

// Each test gets its own recording driver, with both managers bound to it in SetUp, so nothing one
// test seeds or logs carries into the next.
class PhyManagerRequests : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(phy.initialize(&driver), RESULT_OK);
    ASSERT_EQ(gmac.initialize(&driver), RESULT_OK);
  }
  // Fails every read of MII register `reg`, or of extended register `reg`
  // when `extended` (a read of the data window while it selects `reg`).
  void failReadOf(uint32_t reg, bool extended) {
    // As these tests use it, the driver consults failWhen for every request. A nonzero return
    // fails that request with that code, and zero lets it through.
    driver.failWhen = [this, reg, extended](const PhyRequest& r) -> ResultCode {
      if (r.kind != PhyRequest::ReadPhy) {
        return 0;
      }
      // For an extended register, the read to fail is the one of 0x1F while 0x1E last received
      // reg, which driver.mii[0x1E] holds. So failReadOf(0x27, true) lets the select write through
      // and fails only the data read that follows.
      const bool hit = extended ? (r.reg == 0x1F && driver.mii[0x1E] == reg) : r.reg == reg;
      return hit ? DRIVER_FAILURE : 0;
    };
  }
  RecordingPhyDriver driver;
  OstrelManager phy;
  KoraGMacManager gmac;
};

// ---- read-modify-write setters ----

struct RmwCase {
  const char* name;
  // Calls the one setter under test on the fixture's manager and returns its result.
  std::function<ResultCode(OstrelManager&)> run;
  // Picks whether reg is seeded in, and written back through, the extended window (select 0x1E,
  // data 0x1F) or the MII registers directly.
  bool extended;
  uint32_t reg;
  // The register value seeded before the call; written is what the setter must store back from it.
  uint32_t before;
  int64_t written;  // -1: no write
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const RmwCase& c, std::ostream* os) { *os << c.name; }

// Runs every RmwCase against a fresh PhyManagerRequests fixture.
class ReadModifyWrite : public PhyManagerRequests, public ::testing::WithParamInterface<RmwCase> {};

// An extended read-modify-write selects the window once to read and again to write, then writes
// the data register; a skipped write leaves only the first select. MII registers need no select,
// so one write or none appears, since reads never show in writes().
TEST_P(ReadModifyWrite, ChangesOnlyItsBitsAndWritesAsSpecified) {
  const RmwCase& c = GetParam();
  (c.extended ? driver.ext : driver.mii)[c.reg] = c.before;
  ASSERT_EQ(c.run(phy), RESULT_OK);
  const auto writes = driver.writes();
  if (c.written < 0) {
    EXPECT_TRUE(c.extended ? writes == std::vector<PhyRequest>{wr(0x1E, c.reg)} : writes.empty());
  } else if (c.extended) {
    EXPECT_EQ(writes, (std::vector<PhyRequest>{wr(0x1E, c.reg), wr(0x1E, c.reg), wr(0x1F, uint32_t(c.written))}));
  } else {
    EXPECT_EQ(writes, (std::vector<PhyRequest>{wr(c.reg, uint32_t(c.written))}));
  }
}

TEST_P(ReadModifyWrite, FailedReadIsReturnedAndNothingWritten) {
  const RmwCase& c = GetParam();
  (c.extended ? driver.ext : driver.mii)[c.reg] = c.before;
  // Only the setter's read fails. The window select before it still goes through, which is why the
  // loop below allows writes to 0x1E.
  failReadOf(c.reg, c.extended);
  EXPECT_EQ(c.run(phy), DRIVER_FAILURE);
  for (const auto& w : driver.writes()) {
    EXPECT_EQ(w.reg, 0x1Eu) << "only the window select may be written";
  }
  // The seeded value must survive, showing that no partial write reached the register.
  EXPECT_EQ((c.extended ? driver.ext : driver.mii)[c.reg], c.before);
}

// Worked numbers. SleepOn sets bit 15 (0x6812 to 0xE812). SoftReset sets bit 15 and sets or clears
// bit 12 by its argument (0x1140 to 0x8140, 0x0100 to 0x9100). Narrow rise/fall steps keep four
// bits of the value (0x1F & 0xF on 0xFFF0 gives 0xFFFF), while step 7 keeps five (0x35 & 0x1F =
// 0x15). The low-pass filter takes two bits at 12-13 (6 & 3 = 2, so 0xCFFF | 0x2000 = 0xEFFF).
// Sleep-off and external loopback write even when the value is unchanged; the status setters skip
// that write.
INSTANTIATE_TEST_SUITE_P(
    Setters, ReadModifyWrite,
    ::testing::Values(
        RmwCase{"SleepOn", [](OstrelManager& m) { return m.setSleepMode(true); }, true, 0x27, 0x6812, 0xE812},
        RmwCase{"SleepOff", [](OstrelManager& m) { return m.setSleepMode(false); }, true, 0x27, 0xE812, 0x6812},
        RmwCase{"SleepOffAlreadyOffStillWrites", [](OstrelManager& m) { return m.setSleepMode(false); }, true, 0x27,
                0x6812, 0x6812},
        RmwCase{"ExternalLoopbackAlwaysWrites", [](OstrelManager& m) { return m.setExternalLoopback(true); }, true,
                0x0A, 0x3A18, 0x3A18},
        RmwCase{"ExternalLoopbackOff", [](OstrelManager& m) { return m.setExternalLoopback(false); }, true, 0x0A,
                0x3A18, 0x3A08},
        RmwCase{"ExternalStatusOn", [](OstrelManager& m) { return m.setExternalLoopbackStatus(true); }, true, 0x0A,
                0x3A08, 0x3A18},
        RmwCase{"ExternalStatusUnchanged", [](OstrelManager& m) { return m.setExternalLoopbackStatus(true); }, true,
                0x0A, 0x3A18, -1},
        RmwCase{"InternalStatusOn", [](OstrelManager& m) { return m.setInternalLoopbackStatus(true); }, false, 0x00,
                0x0140, 0x4140},
        RmwCase{"InternalStatusUnchanged", [](OstrelManager& m) { return m.setInternalLoopbackStatus(true); }, false,
                0x00, 0x4140, -1},
        RmwCase{"InternalStatusOff", [](OstrelManager& m) { return m.setInternalLoopbackStatus(false); }, false,
                0x00, 0x4140, 0x0140},
        RmwCase{"ExtA000Bit1On", [](OstrelManager& m) { return m.setExtA000Bit1(true); }, true, 0xA000, 0xFFF0,
                0xFFF2},
        RmwCase{"ExtA000Bit1Off", [](OstrelManager& m) { return m.setExtA000Bit1(false); }, true, 0xA000, 0xFFFF,
                0xFFFD},
        RmwCase{"Reg10Bit1On", [](OstrelManager& m) { return m.setReg10Bit1(true); }, false, 0x10, 0x8000, 0x8002},
        RmwCase{"Reg10Bit1Off", [](OstrelManager& m) { return m.setReg10Bit1(false); }, false, 0x10, 0xFFFF, 0xFFFD},
        RmwCase{"SoftResetNoAutoNeg", [](OstrelManager& m) { return m.softReset(false); }, false, 0x00, 0x1140,
                0x8140},
        RmwCase{"SoftResetAutoNeg", [](OstrelManager& m) { return m.softReset(true); }, false, 0x00, 0x0100, 0x9100},
        RmwCase{"SpeedAutoResetsWithAutoNeg", [](OstrelManager& m) { return m.setSpeed(SPEED_AUTO, false); }, false,
                0x00, 0x1140, 0x9140},
        RmwCase{"RiseFallEnable", [](OstrelManager& m) { return m.setRiseFallStepEnable(true); }, true, 0x4A, 0xFF00,
                0xFF80},
        RmwCase{"RiseFallStepNarrow", [](OstrelManager& m) { return m.setRiseFallStep(0, 2); }, true, 0x40, 0x0005,
                0x0002},
        RmwCase{"RiseFallStepNarrowMasked", [](OstrelManager& m) { return m.setRiseFallStep(3, 0x1F); }, true, 0x43,
                0xFFF0, 0xFFFF},
        RmwCase{"RiseFallStepWide", [](OstrelManager& m) { return m.setRiseFallStep(7, 0x35); }, true, 0x47, 0xFF00,
                0xFF15},
        RmwCase{"LowPassFilter", [](OstrelManager& m) { return m.setLowPassFilter(1); }, true, 0x51, 0x3000, 0x1000},
        RmwCase{"LowPassFilterLowBitsOnly", [](OstrelManager& m) { return m.setLowPassFilter(6); }, true, 0x51,
                0xCFFF, 0xEFFF}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bit readers ----

TEST_F(PhyManagerRequests, BitReadersStoreTheBitAndLeaveItOnFailure) {
  // Bit 14 of MII 0x00 and bit 4 of extended 0x0A are set, and bit 15 of extended 0xA0 is clear.
  // Each variable starts at the opposite of its expected answer, so a reader that never stores
  // fails.
  driver.mii[0x00] = 0x4000;
  driver.ext[0x0A] = 0x0010;
  driver.ext[0xA0] = 0x7FFF;
  bool internal = false;
  bool external = false;
  bool a0 = true;
  EXPECT_EQ(phy.getInternalLoopbackStatus(&internal), RESULT_OK);
  EXPECT_EQ(phy.getExternalLoopbackStatus(&external), RESULT_OK);
  EXPECT_EQ(phy.getExtA0Bit15(&a0), RESULT_OK);
  EXPECT_TRUE(internal);
  EXPECT_TRUE(external);
  EXPECT_FALSE(a0);

  failReadOf(0xA0, true);
  a0 = true;
  // The failed data read must leave a0 at true, the value it held before the call.
  EXPECT_EQ(phy.getExtA0Bit15(&a0), DRIVER_FAILURE);
  EXPECT_TRUE(a0);
}

TEST_F(PhyManagerRequests, FailedWindowSelectEndsAnExtendedAccess) {
  // Every select fails, so neither extended call may touch the data window 0x1F or store into
  // value.
  driver.failWhen = [](const PhyRequest& r) { return r.reg == 0x1E ? DRIVER_FAILURE : 0; };
  uint32_t value = 0x1234;
  EXPECT_EQ(phy.readExtReg(0x27, &value), DRIVER_FAILURE);
  EXPECT_EQ(phy.writeExtReg(0x27, 1), DRIVER_FAILURE);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(driver.count(PhyRequest::ReadPhy, 0x1F) + driver.count(PhyRequest::WritePhy, 0x1F), 0u);
}

// ---- speed ----

TEST_F(PhyManagerRequests, ForcedSpeedsWriteTheControlRegisterWhole) {
  struct Case {
    LinkSpeed speed;
    bool reset;
    uint32_t written;
  } cases[] = {{SPEED_10M, false, 0x0100},  {SPEED_10M, true, 0x8100},   {SPEED_100M, false, 0x2100},
               {SPEED_100M, true, 0xA100},  {SPEED_1000M, false, 0x0140}, {SPEED_1000M, true, 0x8140}};
  // Each forced speed writes one fixed control value with no prior read. 10M writes 0x0100, 100M
  // adds bit 13 (0x2100), 1000M adds bit 6 (0x0140), and a reset adds bit 15.
  for (const Case& c : cases) {
    driver.log.clear();
    driver.mii[0x00] = 0x5FFF;  // nothing of it survives
    EXPECT_EQ(phy.setSpeed(c.speed, c.reset), RESULT_OK);
    EXPECT_EQ(driver.log, (std::vector<PhyRequest>{wr(0x00, c.written)})) << c.speed << " reset " << c.reset;
  }
}

TEST_F(PhyManagerRequests, UnknownSpeedWritesNothing) {
  // 4 is a LinkSpeed value setSpeed does not handle, so it is refused with RESULT_NOT_APPLICABLE
  // before any request is made.
  EXPECT_EQ(phy.setSpeed(static_cast<LinkSpeed>(4), true), RESULT_NOT_APPLICABLE);
  EXPECT_TRUE(driver.log.empty());
}

TEST_F(PhyManagerRequests, RestartRewritesControlWithoutResetBitAndWaits) {
  driver.mii[0x00] = 0x1140;
  // With bit 15 already clear, the control value is written back as read (0x1140), and one more
  // read of 0x00 follows the write.
  EXPECT_EQ(phy.restartPhy(), RESULT_OK);
  EXPECT_EQ(driver.log, (std::vector<PhyRequest>{{PhyRequest::ReadPhy, 0x00, 0}, wr(0x00, 0x1140),
                                                 {PhyRequest::ReadPhy, 0x00, 0}}));
}

// ---- polls ----

struct PollCase {
  uint32_t timeoutMs;
  uint32_t pollMs;
  ResultCode result;
  // The expected reads of each polled register. timeoutMs and pollMs are the limit and interval
  // passed to all three checks.
  size_t reads;
};

TEST_F(PhyManagerRequests, PollsNeverSeeingTheConditionReadCeilOfLimitOverInterval) {
  // Reads follow ceil(limit / interval): 11/10 gives 2, 95/10 gives 10, 30/7 gives 5, and a 1 ms
  // limit still reads once. A zero limit reads nothing and returns RESULT_NOT_APPLICABLE. A limit
  // that runs out without seeing the condition still returns RESULT_OK.
  const PollCase cases[] = {{0, 10, RESULT_NOT_APPLICABLE, 0}, {1, 10, RESULT_OK, 1}, {10, 10, RESULT_OK, 1},
                            {11, 10, RESULT_OK, 2},           {100, 10, RESULT_OK, 10}, {95, 10, RESULT_OK, 10},
                            {30, 7, RESULT_OK, 5}};
  driver.mii[0x00] = 0x8000;  // reset never ends
  driver.mii[0x01] = 0x7FFB;  // link never comes
  driver.gmac[0x1004] = 0;    // MAC link never comes
  for (const PollCase& c : cases) {
    driver.log.clear();
    EXPECT_EQ(phy.checkSoftwareReset(c.timeoutMs, c.pollMs), c.result);
    EXPECT_EQ(phy.checkLinkup(c.timeoutMs, c.pollMs), c.result);
    EXPECT_EQ(gmac.checkLinkup(SPEED_10M, c.timeoutMs, c.pollMs), c.result);
    EXPECT_EQ(driver.count(PhyRequest::ReadPhy, 0x00), c.reads) << c.timeoutMs << "/" << c.pollMs;
    EXPECT_EQ(driver.count(PhyRequest::ReadPhy, 0x01), c.reads) << c.timeoutMs << "/" << c.pollMs;
    EXPECT_EQ(driver.count(PhyRequest::ReadGMac, 0x1004), c.reads) << c.timeoutMs << "/" << c.pollMs;
    // The three checks issue nothing but their polled reads, three per round.
    EXPECT_EQ(driver.log.size(), 3 * c.reads);
  }
}

// The loopback tester's limits, with its waits taken on the virtual controller's clock.
TEST_F(PhyManagerRequests, FiveSecondPollsOnALinkThatStaysDownReadFiveHundredTimes) {
  // The environment variable is set only inside the inner block, so the counts are checked after
  // it has been restored.
  qztest::TempSimRoot root;
  {
    qztest::ScopedEnv virtualSleep("QZ6295_SIM_SLEEP", "virtual");
    driver.mii[0x01] = 0;
    driver.gmac[0x1004] = 0;
    // 5000 ms at 10 ms intervals gives 500 reads of each register.
    EXPECT_EQ(phy.checkLinkup(5000, 10), RESULT_OK);
    // The MAC status stays 0, whose speed bits name 10M, so the 1000M check ends in
    // RESULT_SPEED_MISMATCH rather than RESULT_OK.
    EXPECT_EQ(gmac.checkLinkup(SPEED_1000M, 5000, 10), RESULT_SPEED_MISMATCH);
  }
  EXPECT_EQ(driver.count(PhyRequest::ReadPhy, 0x01), 500u);
  EXPECT_EQ(driver.count(PhyRequest::ReadGMac, 0x1004), 500u);
}

TEST_F(PhyManagerRequests, PollsStopAtTheFirstReadThatSeesTheCondition) {
  // Bit 15 of 0x00 clear ends the reset poll, bit 2 of 0x01 set ends the link poll, and bit 1 of
  // the MAC status ends the MAC poll, each on its first read.
  driver.mii[0x00] = 0x7FFF;
  driver.mii[0x01] = 0x0004;
  driver.gmac[0x1004] = 0x0002;
  EXPECT_EQ(phy.checkSoftwareReset(5000, 10), RESULT_OK);
  EXPECT_EQ(phy.checkLinkup(5000, 10), RESULT_OK);
  EXPECT_EQ(gmac.checkLinkup(SPEED_10M, 5000, 10), RESULT_OK);
  EXPECT_EQ(driver.log.size(), 3u);
}

TEST_F(PhyManagerRequests, PollReturnsAFailedReadAtOnce) {
  int reads = 0;
  // Only reads are counted, across all registers. The third read fails, and checkLinkup must
  // return that code without reading again.
  driver.failWhen = [&](const PhyRequest& r) {
    return r.kind == PhyRequest::WritePhy ? 0 : (++reads == 3 ? DRIVER_FAILURE : 0);
  };
  driver.mii[0x01] = 0;
  EXPECT_EQ(phy.checkLinkup(5000, 1), DRIVER_FAILURE);
  EXPECT_EQ(reads, 3);
}

TEST_F(PhyManagerRequests, ZeroIntervalIsBoundedByTheLimit) {
  driver.mii[0x01] = 0;
  // With no interval, the 3 ms limit alone bounds the loop, here to three reads.
  EXPECT_EQ(phy.checkLinkup(3, 0), RESULT_OK);
  EXPECT_EQ(driver.count(PhyRequest::ReadPhy, 0x01), 3u);
}

// ---- GMAC ----

TEST_F(PhyManagerRequests, GMacLinkCheckJudgesTheSpeedBits) {
  struct Case {
    uint32_t status;
    LinkSpeed speed;
    uint32_t timeoutMs;
    ResultCode result;
    size_t reads;
  } cases[] = {
      {0x0012, SPEED_1000M, 5000, RESULT_OK, 1},
      {0x0012, SPEED_100M, 5000, RESULT_SPEED_MISMATCH, 1},
      {0x000A, SPEED_AUTO, 5000, RESULT_OK, 1},
      {0x0017, SPEED_1000M, 5000, RESULT_OK, 1},
      {0x000F, SPEED_100M, 5000, RESULT_OK, 1},
      {0x0007, SPEED_10M, 5000, RESULT_OK, 1},
      {0x0016, SPEED_1000M, 5000, RESULT_OK, 1},
      // the link never comes: the last value's speed bits still decide
      {0x0000, SPEED_10M, 100, RESULT_OK, 10},
      {0x0000, SPEED_1000M, 100, RESULT_SPEED_MISMATCH, 10},
      {0x0000, SPEED_AUTO, 100, RESULT_OK, 10},
      {0x0010, SPEED_1000M, 50, RESULT_OK, 5},
      {0x0012, static_cast<LinkSpeed>(5), 100, RESULT_SPEED_MISMATCH, 1},
  };
  // The speed code sits in bits 3-4 of the status (0 = 10M, 1 = 100M, 2 = 1000M), and bit 1 ends
  // the poll at once, so 0x0012 is code 2 with bit 1 set and takes one read. 0x0010 lacks bit 1,
  // so a 50 ms limit gives 5 reads, after which its code 2 still matches 1000M. Speed 5 never
  // matches.
  for (const auto& c : cases) {
    driver.log.clear();
    driver.gmac[0x1004] = c.status;
    EXPECT_EQ(gmac.checkLinkup(c.speed, c.timeoutMs, 10), c.result) << std::hex << c.status << " speed " << c.speed;
    EXPECT_EQ(driver.log.size(), c.reads) << std::hex << c.status << " speed " << c.speed;
  }
}

TEST_F(PhyManagerRequests, GMacSpeedMatchTable) {
  for (uint32_t s = 0; s < 4; ++s) {
    // Bit 1 is set alongside each speed code s in bits 3-4, so s = 2 gives 0x12. Code 3 matches no
    // forced speed, and SPEED_AUTO matches all four.
    const uint32_t status = s << 3 | 0x2;
    EXPECT_TRUE(gmac.isSpeedMatched(SPEED_AUTO, status));
    EXPECT_EQ(gmac.isSpeedMatched(SPEED_10M, status), s == 0);
    EXPECT_EQ(gmac.isSpeedMatched(SPEED_100M, status), s == 1);
    EXPECT_EQ(gmac.isSpeedMatched(SPEED_1000M, status), s == 2);
    EXPECT_FALSE(gmac.isSpeedMatched(static_cast<LinkSpeed>(5), status));
  }
}

// The link status's speed code as the loopback engine and Loopwarden read it.
TEST(GMacLinkStatus, SpeedCodesAndLinkedValues) {
  const struct {
    LinkSpeed speed;
    std::optional<uint32_t> linked;  // what a linked MAC reads
    uint32_t mbps;                   // its code in Mb/s
  } cases[] = {{SPEED_10M, 0x07, 10},
               {SPEED_100M, 0x0F, 100},
               {SPEED_1000M, 0x17, 1000},
               {SPEED_AUTO, std::nullopt, 0},
               {static_cast<LinkSpeed>(4), std::nullopt, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.speed));
    // Speeds without a fixed linked value, SPEED_AUTO and 4, yield std::nullopt.
    EXPECT_EQ(gmacLinkBitsFor(c.speed), c.linked);
    if (c.linked) {
      // The code read from the linked value converts back to the same rate: 0x17 gives code 2,
      // which gives 1000.
      EXPECT_EQ(gmacSpeedMbps(gmacSpeedCode(*c.linked)), c.mbps);
      EXPECT_NE(*c.linked & GMAC_LINK_UP, 0u);
    }
  }
  EXPECT_EQ(gmacSpeedMbps(3), 0u);  // names no rate
}

TEST_F(PhyManagerRequests, GMacFailedLinkReadIsReturned) {
  // Every request fails, so the poll must stop after its first read.
  driver.failWhen = [](const PhyRequest&) { return DRIVER_FAILURE; };
  EXPECT_EQ(gmac.checkLinkup(SPEED_AUTO, 5000, 10), DRIVER_FAILURE);
  EXPECT_EQ(driver.log.size(), 1u);
}

TEST_F(PhyManagerRequests, GMacSetReg8Bit0) {
  driver.gmac[0x8] = 0x1230;
  // Bit 0 is set and the rest kept: 0x1230 becomes 0x1231.
  EXPECT_EQ(gmac.setReg8Bit0(), RESULT_OK);
  EXPECT_EQ(driver.gmac[0x8], 0x1231u);

  driver.log.clear();
  driver.failWhen = [](const PhyRequest& r) { return r.kind == PhyRequest::ReadGMac ? DRIVER_FAILURE : 0; };
  // A failed read of register 8 leaves nothing to modify, so no write follows.
  EXPECT_EQ(gmac.setReg8Bit0(), DRIVER_FAILURE);
  EXPECT_TRUE(driver.writes().empty());
}

TEST_F(PhyManagerRequests, InitializeRefusesNullAndReleaseForgets) {
  OstrelManager other;
  KoraGMacManager otherMac;
  // A null driver is refused with RESULT_ERROR.
  EXPECT_EQ(other.initialize(nullptr), RESULT_ERROR);
  EXPECT_EQ(otherMac.initialize(nullptr), RESULT_ERROR);
  phy.release();
  gmac.release();
  uint32_t value = 0;
  // After release the managers hold no driver, so register reads fail without any request reaching
  // the log.
  EXPECT_NE(phy.readReg(0, &value), RESULT_OK);
  EXPECT_NE(gmac.readReg(0, &value), RESULT_OK);
  EXPECT_TRUE(driver.log.empty());
}

TEST_F(PhyManagerRequests, UtpCheckerPassesTheByte) {
  EXPECT_EQ(phy.setPhyUtpChecker(1), RESULT_OK);
  // The byte reaches the driver unchanged.
  EXPECT_EQ(driver.utpChecker, 1);
}

// ---- remote loopback ----

struct AdvertiseCase {
  LinkSpeed speed;
  uint32_t advertise;  // MII 0x04 written
  uint32_t gigabit;    // MII 0x09 written
  // What getRemoteLoopback must report afterwards.
  LinkSpeed readBack;
};

TEST_F(PhyManagerRequests, RemoteLoopbackAdvertisesOnlyFullDuplexAndKeepsOtherBits) {
  // Starting from 0xFFFF, MII 0x04 loses bits 5-8 (0xFE1F) and gains 0x0100 for 100M, 0x0040 for
  // 10M, and both for auto. MII 0x09 loses bits 8-9 (0xFCFF) and gets bit 9 back for 1000M and
  // auto, giving 0xFEFF. Speed 9 is handled as auto and read back as SPEED_AUTO.
  const AdvertiseCase cases[] = {
      {SPEED_1000M, 0xFE1F, 0xFEFF | 0x0200, SPEED_1000M},
      {SPEED_100M, 0xFE1F | 0x0100, 0xFCFF, SPEED_100M},
      {SPEED_10M, 0xFE1F | 0x0040, 0xFCFF, SPEED_10M},
      {SPEED_AUTO, 0xFE1F | 0x0140, 0xFEFF | 0x0200, SPEED_AUTO},
      {static_cast<LinkSpeed>(9), 0xFE1F | 0x0140, 0xFEFF | 0x0200, SPEED_AUTO},
  };
  for (const auto& c : cases) {
    driver.log.clear();
    driver.ext[0xA006] = 0x0000;
    driver.mii[0x04] = 0xFFFF;
    driver.mii[0x09] = 0xFFFF;
    driver.mii[0x00] = 0x1140;
    ASSERT_EQ(phy.setRemoteLoopback(true, c.speed), RESULT_OK);
    // The order is fixed. Extended 0xA006 gets bit 5 (0x0020) through select, select, data. Then
    // come 0x09 and 0x04, and last the control value 0x1140 written back.
    EXPECT_EQ(driver.writes(), (std::vector<PhyRequest>{wr(0x1E, 0xA006), wr(0x1E, 0xA006), wr(0x1F, 0x0020),
                                                        wr(0x09, c.gigabit), wr(0x04, c.advertise), wr(0x00, 0x1140)}))
        << c.speed;
    bool on = false;
    LinkSpeed speed = SPEED_10M;
    ASSERT_EQ(phy.getRemoteLoopback(&on, &speed), RESULT_OK);
    EXPECT_TRUE(on);
    EXPECT_EQ(speed, c.readBack);
  }
}

TEST_F(PhyManagerRequests, RemoteLoopbackExamples) {
  // Worked example: 0x01E1 keeps bit 0 and gains 0x0100 to become 0x0101, and 0x0300 loses both
  // gigabit bits.
  driver.mii[0x04] = 0x01E1;
  driver.mii[0x09] = 0x0300;
  ASSERT_EQ(phy.setRemoteLoopback(true, SPEED_100M), RESULT_OK);
  EXPECT_EQ(driver.mii[0x09], 0x0000u);
  EXPECT_EQ(driver.mii[0x04], 0x0101u);

  driver.log.clear();
  // Switching off clears bit 5 of 0xA006 and writes the control register once, but leaves both
  // advertisement registers as they were.
  ASSERT_EQ(phy.setRemoteLoopback(false, SPEED_1000M), RESULT_OK);
  EXPECT_EQ(driver.mii[0x09], 0x0000u);
  EXPECT_EQ(driver.mii[0x04], 0x0101u);
  EXPECT_EQ(driver.ext[0xA006], 0x0000u);
  EXPECT_EQ(driver.count(PhyRequest::WritePhy, 0x00), 1u) << "restarts also when switching off";

  // With bit 5 of 0xA006 clear, the loopback reads as off. Advertising 100M and 10M (0x01E0) plus
  // gigabit bit 9 reads as SPEED_AUTO.
  driver.mii[0x04] = 0x01E1;
  driver.mii[0x09] = 0x0200;
  bool on = true;
  LinkSpeed speed = SPEED_10M;
  ASSERT_EQ(phy.getRemoteLoopback(&on, &speed), RESULT_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(speed, SPEED_AUTO);
}

TEST_F(PhyManagerRequests, RemoteLoopbackUnchangedBitIsNotRewritten) {
  driver.ext[0xA006] = 0x0020;
  ASSERT_EQ(phy.setRemoteLoopback(true, SPEED_10M), RESULT_OK);
  // With bit 5 already set, nothing is written to the data window.
  EXPECT_EQ(driver.count(PhyRequest::WritePhy, 0x1F), 0u);
}

TEST_F(PhyManagerRequests, RemoteLoopbackFailedAdvertisementReadWritesNoAdvertisement) {
  driver.mii[0x04] = 0x01E1;
  failReadOf(0x04, false);
  // The read of 0x04 fails before anything is written to 0x09, even though 0x09 is written first,
  // so all three writes are missing.
  EXPECT_EQ(phy.setRemoteLoopback(true, SPEED_10M), DRIVER_FAILURE);
  EXPECT_EQ(driver.count(PhyRequest::WritePhy, 0x09) + driver.count(PhyRequest::WritePhy, 0x04) +
                driver.count(PhyRequest::WritePhy, 0x00),
            0u);
}

}  // namespace
