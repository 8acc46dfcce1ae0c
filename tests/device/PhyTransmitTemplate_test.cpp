// The transmit template: fields taken from and merged into the eleven
// extended registers, single parameters, ranges and the file round trip.
#include <gtest/gtest.h>

#include "OstrelManager.h"
#include "RecordingPhyDriver.h"

using qztest::PhyRequest;
using qztest::RecordingPhyDriver;

namespace {

// The code the recording driver returns for a failed request; tests expect each entry to return it
// unchanged.
constexpr ResultCode DRIVER_FAILURE = -9;

class PhyTransmitTemplate : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(phy.initialize(&driver), RESULT_OK); }
  // Fails only the read of the data register 0x1F while 0x1E selects reg, which is the read of one
  // extended register. The lambda checks driver.mii at the time of each request.
  void failReadOfExt(uint32_t reg) {
    driver.failWhen = [this, reg](const PhyRequest& r) {
      return r.kind == PhyRequest::ReadPhy && r.reg == 0x1F && driver.mii[0x1E] == reg ? DRIVER_FAILURE : 0;
    };
  }
  // The values written through the data register 0x1F, in order; selections in 0x1E are left out.
  std::vector<uint32_t> dataWrites() const {
    std::vector<uint32_t> out;
    for (const auto& r : driver.log) {
      if (r.kind == PhyRequest::WritePhy && r.reg == 0x1F) {
        out.push_back(r.value);
      }
    }
    return out;
  }
  // Declared before phy, which is given a pointer to it, so it is destroyed after phy.
  RecordingPhyDriver driver;
  OstrelManager phy;
};

// A map holding all eleven template registers with one value: completeMap(7) gives eleven entries
// of 7.
PhyRegisterMap completeMap(uint32_t fill) {
  PhyRegisterMap map;
  for (uint32_t reg : {0x40u, 0x41u, 0x42u, 0x43u, 0x44u, 0x45u, 0x46u, 0x47u, 0x4Au, 0x51u, 0x57u}) {
    map[reg] = fill;
  }
  return map;
}

TEST_F(PhyTransmitTemplate, FieldsComeFromTheirBits) {
  driver.ext[0x51] = 0xFB95;
  driver.ext[0x57] = 0x5A3C;  // 0 101 1010 0 011 1100
  driver.ext[0x4A] = 0x0080;
  // Steps 0 to 7 come from 0x40 to 0x47, filled here with 0x15 to 0x1C.
  for (uint32_t step = 0; step < 8; ++step) {
    driver.ext[0x40 + step] = 0x0015 + step;
  }
  PhyTemplate tpl;
  ASSERT_EQ(phy.getPhyTemplate(&tpl), RESULT_OK);
  // 0xFB95 in 0x51 gives fine1000M 5 in bits 3:0, driverCurrent 9 in bits 7:4, coarse1000M 5 in
  // bits 11:9, low-pass 3 in bits 13:12 and impedance 1 in bit 14. 0x5A3C in 0x57 gives fine10M,
  // coarse10M, fine100M and coarse100M from bits 3:0, 6:4, 11:8 and 14:12.
  EXPECT_EQ(tpl.fineTuning1000M, 5);
  EXPECT_EQ(tpl.driverCurrent, 9);
  EXPECT_EQ(tpl.coarseTuning1000M, 5);
  EXPECT_EQ(tpl.lowPassFilter, 3);
  EXPECT_EQ(tpl.outputImpedance, 1);
  EXPECT_EQ(tpl.fineTuning10M, 0xC);
  EXPECT_EQ(tpl.coarseTuning10M, 3);
  EXPECT_EQ(tpl.fineTuning100M, 0xA);
  EXPECT_EQ(tpl.coarseTuning100M, 5);
  // Bit 7 of 0x4A, set by 0x0080, is the enable.
  EXPECT_TRUE(tpl.riseFallStepEnable);
  // Steps 0 to 3 keep the low four bits, so 0x15 gives 5; steps 4 to 7 keep the low five, so 0x19
  // stays 0x19.
  const uint16_t steps[8] = {0x5, 0x6, 0x7, 0x8, 0x19, 0x1A, 0x1B, 0x1C};
  for (int step = 0; step < 8; ++step) {
    EXPECT_EQ(tpl.riseFallStep[step], steps[step]) << step;
  }
}

// Reading the template and writing it back unchanged must leave every register as it was, bits
// outside the fields included.
TEST_F(PhyTransmitTemplate, WritingTheTemplateBackKeepsEveryOtherBit) {
  const PhyRegisterMap before = {{0x40, 0xFFF5}, {0x41, 0x8003}, {0x42, 0x1230}, {0x43, 0xFFFF},
                                 {0x44, 0xFFE0}, {0x45, 0x801F}, {0x46, 0x0015}, {0x47, 0xABCD},
                                 {0x4A, 0xFF7F}, {0x51, 0xFB95}, {0x57, 0x8000}};
  for (const auto& [reg, value] : before) {
    driver.ext[reg] = value;
  }
  PhyTemplate tpl;
  ASSERT_EQ(phy.getPhyTemplate(&tpl), RESULT_OK);
  ASSERT_EQ(phy.setPhyTemplate(&tpl), RESULT_OK);
  for (const auto& [reg, value] : before) {
    EXPECT_EQ(driver.ext[reg], value) << std::hex << reg;
  }
}

TEST_F(PhyTransmitTemplate, MergeReplacesOnlyTheFieldsAndMasksWideValues) {
  for (const auto& [reg, value] : completeMap(0xFFFF)) {
    driver.ext[reg] = value;
  }
  PhyTemplate tpl;
  tpl.coarseTuning100M = 9;  // 9 AND 7
  tpl.riseFallStep[1] = 0x1F;
  tpl.riseFallStep[5] = 0x1F;
  PhyRegisterMap map;
  // The conversion reads the current registers and replaces only the field bits, which is why
  // every untouched bit stays 1.
  ASSERT_EQ(phy.templateToRegisterMap(&tpl, map), RESULT_OK);
  EXPECT_EQ(map.size(), 11u);
  EXPECT_EQ(map[0x57], 0x9080u) << "bits 15 and 7 kept, bits 14:12 = 1, the other fields 0";
  EXPECT_EQ(map[0x51], 0x8100u) << "bits 15 and 8 kept";
  // The template's enable is false here, which clears only bit 7: 0xFFFF becomes 0xFF7F.
  EXPECT_EQ(map[0x4A], 0xFF7Fu);
  EXPECT_EQ(map[0x41], 0xFFFFu);
  EXPECT_EQ(map[0x45], 0xFFFFu);
  // Step 0 at 0 clears four bits (0xFFF0) and step 4 clears five (0xFFE0); steps 1 and 5 at 0x1F
  // leave their registers at 0xFFFF.
  EXPECT_EQ(map[0x40], 0xFFF0u);
  EXPECT_EQ(map[0x44], 0xFFE0u);

  PhyTemplate back;
  ASSERT_EQ(phy.registerMapToTemplate(map, &back), RESULT_OK);
  EXPECT_EQ(back.riseFallStep[5], 0x1F);
  // Step 1 reads back as 0xF because its field holds four bits and the fifth was dropped on the
  // way in.
  EXPECT_EQ(back.riseFallStep[1], 0xF);
  EXPECT_EQ(back.coarseTuning100M, 1);
}

TEST_F(PhyTransmitTemplate, WholeTemplateRequestOrder) {
  PhyRegisterMap map;
  // A whole read selects 0x51, 0x57 and 0x4A before the eight step registers; the write below goes
  // in ascending order instead.
  ASSERT_EQ(phy.getPhyTemplate(map), RESULT_OK);
  std::vector<uint32_t> selected;
  for (const auto& r : driver.log) {
    if (r.kind == PhyRequest::WritePhy && r.reg == 0x1E) {
      selected.push_back(r.value);
    }
  }
  EXPECT_EQ(selected, (std::vector<uint32_t>{0x51, 0x57, 0x4A, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}));

  driver.log.clear();
  ASSERT_EQ(phy.setPhyTemplate(completeMap(0x1234)), RESULT_OK);
  selected.clear();
  for (const auto& r : driver.log) {
    // Counts requests of any kind on 0x1E; a read of 0x1E would add a 0 to the list.
    if (r.reg == 0x1E) {
      selected.push_back(r.value);
    }
  }
  EXPECT_EQ(selected, (std::vector<uint32_t>{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x4A, 0x51, 0x57}));
  // Each data write carries the map's value as it stands; a whole-map write merges nothing.
  EXPECT_EQ(dataWrites(), std::vector<uint32_t>(11, 0x1234));
}

TEST_F(PhyTransmitTemplate, FailedReadStopsAndKeepsWhatCameBefore) {
  failReadOfExt(0x4A);
  // The map is emptied first, so the 0x99 entry goes. 0x51 and 0x57 are read before the read of
  // 0x4A, third in order, fails, leaving two entries.
  PhyRegisterMap map = {{0x99, 1}};
  EXPECT_EQ(phy.getPhyTemplate(map), DRIVER_FAILURE);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(map.count(0x51) && map.count(0x57));

  PhyTemplate tpl;
  // The template conversion reads through the same path, so it fails at 0x4A too and leaves the
  // same two entries.
  EXPECT_EQ(phy.templateToRegisterMap(&tpl, map), DRIVER_FAILURE);
  EXPECT_EQ(map.size(), 2u);
  // Setting the template reads the registers first, so the failed read ends it before any data
  // write, as the empty list below shows for all three calls.
  EXPECT_EQ(phy.setPhyTemplate(&tpl), DRIVER_FAILURE);
  EXPECT_TRUE(dataWrites().empty());
}

TEST_F(PhyTransmitTemplate, FailedWriteEndsTheTemplateWrite) {
  driver.failWhen = [this](const PhyRequest& r) {
    return r.kind == PhyRequest::WritePhy && r.reg == 0x1F && driver.mii[0x1E] == 0x43 ? DRIVER_FAILURE : 0;
  };
  EXPECT_EQ(phy.setPhyTemplate(completeMap(7)), DRIVER_FAILURE);
  // 0x43 is fourth in ascending order: three served writes plus the failed one, logged before it
  // failed, make four, and nothing is written after.
  EXPECT_EQ(dataWrites().size(), 4u);
}

TEST_F(PhyTransmitTemplate, MissingRegisterStopsTheConversionPartWay) {
  // Without 0x4A, the conversion, which goes 0x51, 0x57, 0x4A, stores the fields of the first two
  // and stops. The enable and step fields keep what the template held.
  PhyRegisterMap map = completeMap(0xFFFF);
  map.erase(0x4A);
  PhyTemplate tpl;
  tpl.riseFallStepEnable = false;
  EXPECT_EQ(phy.registerMapToTemplate(map, &tpl), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(tpl.driverCurrent, 0xF) << "0x51 fields stored";
  EXPECT_EQ(tpl.coarseTuning100M, 7) << "0x57 fields stored";
  EXPECT_FALSE(tpl.riseFallStepEnable);
  EXPECT_EQ(tpl.riseFallStep[0], 0);
  // Converting a map makes no driver request.
  EXPECT_TRUE(driver.log.empty());
}

TEST_F(PhyTransmitTemplate, SingleParameters) {
  driver.ext[0x51] = 0xFB95;
  driver.ext[0x57] = 0x5A3C;
  driver.ext[0x4A] = 0x0080;
  // Steps 2 and 6 both hold 0x15: the four-bit step 2 reads 5, the five-bit step 6 reads 0x15.
  driver.ext[0x42] = 0x0015;
  driver.ext[0x46] = 0x0015;
  struct Case {
    const char* name;
    std::function<ResultCode(OstrelManager&, uint32_t*)> get;
    uint32_t expected;
  } cases[] = {
      {"driverCurrent", [](OstrelManager& m, uint32_t* v) { return m.getDriverCurrent(v); }, 9},
      {"coarse1000", [](OstrelManager& m, uint32_t* v) { return m.getCoarseTuning(SPEED_1000M, v); }, 5},
      {"coarse100", [](OstrelManager& m, uint32_t* v) { return m.getCoarseTuning(SPEED_100M, v); }, 5},
      {"coarse10", [](OstrelManager& m, uint32_t* v) { return m.getCoarseTuning(SPEED_10M, v); }, 3},
      {"fine1000", [](OstrelManager& m, uint32_t* v) { return m.getFineTuning(SPEED_1000M, v); }, 5},
      {"fine100", [](OstrelManager& m, uint32_t* v) { return m.getFineTuning(SPEED_100M, v); }, 0xA},
      {"fine10", [](OstrelManager& m, uint32_t* v) { return m.getFineTuning(SPEED_10M, v); }, 0xC},
      {"impedance", [](OstrelManager& m, uint32_t* v) { return m.getOutputImpedance(v); }, 1},
      {"lowPass", [](OstrelManager& m, uint32_t* v) { return m.getLowPassFilter(v); }, 3},
      {"step2", [](OstrelManager& m, uint32_t* v) { return m.getRiseFallStep(2, v); }, 5},
      {"step6", [](OstrelManager& m, uint32_t* v) { return m.getRiseFallStep(6, v); }, 0x15},
  };
  for (const auto& c : cases) {
    // Starts at 0xDEAD, which no field here holds, so a getter that does not store its value fails
    // the check.
    uint32_t value = 0xDEAD;
    EXPECT_EQ(c.get(phy, &value), RESULT_OK) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
  bool enabled = false;
  EXPECT_EQ(phy.getRiseFallStepEnable(&enabled), RESULT_OK);
  EXPECT_TRUE(enabled);

  driver.log.clear();
  uint32_t value = 0xDEAD;
  // A speed with no field is refused before any request, and the output keeps 0xDEAD.
  EXPECT_EQ(phy.getCoarseTuning(SPEED_AUTO, &value), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(phy.getFineTuning(static_cast<LinkSpeed>(7), &value), RESULT_NOT_APPLICABLE);
  EXPECT_TRUE(driver.log.empty());
  EXPECT_EQ(value, 0xDEADu);

  // A failed read returns the driver's code and stores nothing.
  failReadOfExt(0x51);
  EXPECT_EQ(phy.getDriverCurrent(&value), DRIVER_FAILURE);
  EXPECT_EQ(value, 0xDEADu);
}

// The range getters return fixed bounds and make no request, as the empty log at the end checks.
TEST_F(PhyTransmitTemplate, Ranges) {
  using Range = void (OstrelManager::*)(uint32_t*, uint32_t*);
  const std::pair<Range, uint32_t> cases[] = {{&OstrelManager::getDriverCurrentRange, 15},
                                              {&OstrelManager::getCoarseTuningRange, 7},
                                              {&OstrelManager::getFineTuningRange, 15},
                                              {&OstrelManager::getOutputImpedanceRange, 1},
                                              {&OstrelManager::getLowPassFilterRange, 3}};
  for (const auto& [range, max] : cases) {
    uint32_t lo = 99;
    uint32_t hi = 99;
    (phy.*range)(&lo, &hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, max);
  }
  // Steps 0 to 3 have the four-bit range 0 to 15; every other index, 8 and 200 included, gets 0 to
  // 31.
  for (uint8_t step : {0, 3, 4, 7, 8, 200}) {
    uint32_t lo = 99;
    uint32_t hi = 99;
    phy.getRiseFallStepRange(step, &lo, &hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, step < 4 ? 15u : 31u) << int(step);
  }
  EXPECT_TRUE(driver.log.empty());
}

}  // namespace
