// The transmit test modes: the exact PHY write sequence of every mode at every
// speed as the virtual controller received it, the refused mode numbers and a
// failure part-way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelManager.h"
#include "PhyOnController.h"
#include "RecordingPhyDriver.h"

using qztest::PhyRequest;
using qztest::RecordingPhyDriver;

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// One parameterized case. name becomes the test's name, run calls one entry on the manager, and
// result and writes are the return code and PHY writes expected from it.
struct TestModeCase {
  std::string name;
  std::function<ResultCode(OstrelManager&)> run;
  ResultCode result;
  Writes writes;
};

// Extended 0xA000 = 0xFFFF and extended 0x27 = 0xFFFF before every case, so
// the two bit clears of the dispatching entry show in the written values.
const Writes CLEAR_BITS = {{0x1E, 0xA000}, {0x1E, 0xA000}, {0x1F, 0xFFFD}, {0x1E, 0x27}, {0x1E, 0x27}, {0x1F, 0x7FFF}};

// Joins two sequences; a is taken by value, so the caller's sequence is copied before b is
// appended.
Writes operator+(Writes a, const Writes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<TestModeCase> cases() {
  std::vector<TestModeCase> out;
  for (uint32_t mode = 1; mode <= 5; ++mode) {
    // A 10M mode writes 0x8100 to MII 0x00, then selects extended 0x0A and writes 0x0208 plus the
    // mode, so mode 3 writes 0x020B.
    const Writes w = {{0x00, 0x8100}, {0x1E, 0x0A}, {0x1F, 0x0208 + mode}};
    out.push_back({"10M_" + std::to_string(mode), [mode](OstrelManager& m) { return m.startTestMode10M(mode); },
                   RESULT_OK, w});
    // The dispatching entry first clears bit 1 of extended 0xA000 and bit 15 of extended 0x27 by
    // read-modify-write, so its sequence is CLEAR_BITS followed by the direct entry's.
    out.push_back({"Dispatch10M_" + std::to_string(mode),
                   [mode](OstrelManager& m) { return m.startTestMode(SPEED_10M, mode); }, RESULT_OK, CLEAR_BITS + w});
  }
  // A refused 10M mode still writes MII 0x00 before it is refused, and writes nothing after.
  for (uint32_t mode : {0u, 6u, 255u}) {
    out.push_back({"10MRefused_" + std::to_string(mode), [mode](OstrelManager& m) { return m.startTestMode10M(mode); },
                   RESULT_ERROR, {{0x00, 0x8100}}});
  }
  const Writes w100 = {{0x10, 0x0002}, {0x00, 0xA100}};
  out.push_back({"100M", [](OstrelManager& m) { return m.startTestMode100M(); }, RESULT_OK, w100});
  // 100M takes no mode, so 7, outside every other range, still gives the plain 100M sequence.
  out.push_back({"Dispatch100MIgnoresMode", [](OstrelManager& m) { return m.startTestMode(SPEED_100M, 7); },
                 RESULT_OK, CLEAR_BITS + w100});
  // The value written to MII 0x09 for modes 1 to 4, indexed by mode minus one: mode 2 writes
  // 0x5A00.
  const uint32_t gigabit[] = {0x2200, 0x5A00, 0x7200, 0x8200};
  for (uint32_t mode = 1; mode <= 4; ++mode) {
    const Writes w = {{0x10, 0x0002}, {0x00, 0x8140}, {0x09, gigabit[mode - 1]}, {0x1E, 0x00}, {0x1F, 0x8140}};
    out.push_back({"1000M_" + std::to_string(mode), [mode](OstrelManager& m) { return m.startTestMode1000M(mode); },
                   RESULT_OK, w});
    out.push_back({"Dispatch1000M_" + std::to_string(mode),
                   [mode](OstrelManager& m) { return m.startTestMode(SPEED_1000M, mode); }, RESULT_OK,
                   CLEAR_BITS + w});
  }
  // Refused 1000M modes write 0x10 and 0x00 before the mode is refused.
  for (uint32_t mode : {0u, 5u, 255u}) {
    out.push_back({"1000MRefused_" + std::to_string(mode),
                   [mode](OstrelManager& m) { return m.startTestMode1000M(mode); }, RESULT_ERROR,
                   {{0x10, 0x0002}, {0x00, 0x8140}}});
  }
  // Auto and the unknown speed 4 are refused only after the bit clears, so CLEAR_BITS is written
  // in both.
  out.push_back({"DispatchAuto", [](OstrelManager& m) { return m.startTestMode(SPEED_AUTO, 1); },
                 RESULT_NOT_APPLICABLE, CLEAR_BITS});
  out.push_back({"DispatchUnknownSpeed", [](OstrelManager& m) { return m.startTestMode(static_cast<LinkSpeed>(4), 1); },
                 RESULT_NOT_APPLICABLE, CLEAR_BITS});
  return out;
}

// Lets googletest print a case by its name rather than by its bytes.
void PrintTo(const TestModeCase& c, std::ostream* os) { *os << c.name; }

class PhyTestModes : public qztest::PhyOnController, public ::testing::WithParamInterface<TestModeCase> {
protected:
  void SetUp() override {
    PhyOnController::SetUp();
    setExt(0xA000, 0xFFFF);
    setExt(0x27, 0xFFFF);
    clearWrites();
  }
};

TEST_P(PhyTestModes, WritesExactlyItsSequence) {
  const TestModeCase& c = GetParam();
  EXPECT_EQ(c.run(phy), c.result);
  EXPECT_EQ(writes(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(AllModes, PhyTestModes, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Runs on the recording driver, which can fail one chosen request; the failure code comes back
// from the entry unchanged.
TEST(PhyTestModeFailures, AFailedStepEndsTheSequenceAndKeepsEarlierWrites) {
  RecordingPhyDriver driver;
  OstrelManager phy;
  ASSERT_EQ(phy.initialize(&driver), RESULT_OK);
  driver.failWhen = [](const PhyRequest& r) { return r.kind == PhyRequest::WritePhy && r.reg == 0x09 ? -3 : 0; };
  EXPECT_EQ(phy.startTestMode1000M(2), -3);
  // MII 0x00, written before the failing write to 0x09, stays written, and the extended selection
  // that would follow never comes.
  EXPECT_EQ(driver.mii[0x00], 0x8140u);
  EXPECT_EQ(driver.count(PhyRequest::WritePhy, 0x1E), 0u);

  driver.log.clear();
  // Fails the read of extended 0x27, the second bit clear, so the 10M sequence itself never starts
  // and MII 0x00 is never written.
  driver.failWhen = [&driver](const PhyRequest& r) {
    return r.kind == PhyRequest::ReadPhy && r.reg == 0x1F && driver.mii[0x1E] == 0x27 ? -4 : 0;
  };
  EXPECT_EQ(phy.startTestMode(SPEED_10M, 1), -4);
  EXPECT_EQ(driver.count(PhyRequest::WritePhy, 0x00), 0u);
}

}  // namespace
