// The transmit template on the virtual controller: a calibration written
// through the named parameters keeps every bit outside them, and an exported
// template imported later puts the same eleven registers back.
#include <gtest/gtest.h>

#include "PhyOnController.h"
#include "TempDir.h"

namespace {

// The eleven template registers in ascending order, the order the import is expected to write them
// back in. Several values have bits set outside the template fields, so a write that lost those
// bits would change the register.
const std::pair<uint32_t, uint16_t> FACTORY[] = {{0x40, 0xFFF5}, {0x41, 0x8003}, {0x42, 0x1230}, {0x43, 0x000F},
                                                 {0x44, 0xFFE0}, {0x45, 0x801F}, {0x46, 0x0015}, {0x47, 0xABCD},
                                                 {0x4A, 0xFF7F}, {0x51, 0xFB95}, {0x57, 0x8000}};

class PhyTemplateOnController : public qztest::PhyOnController {
protected:
  void SetUp() override {
    PhyOnController::SetUp();
    for (const auto& [reg, value] : FACTORY) {
      setExt(reg, value);
    }
    // Drops the writes of the loading loop, so writes() in a test holds only the test's own
    // requests.
    clearWrites();
  }
};

TEST_F(PhyTemplateOnController, CalibrationChangesOnlyItsFields) {
  PhyTemplate tpl;
  ASSERT_EQ(phy.getPhyTemplate(&tpl), RESULT_OK);
  tpl.driverCurrent = 3;
  tpl.coarseTuning100M = 9;  // three bits: 1
  tpl.riseFallStepEnable = true;
  tpl.riseFallStep[4] = 0x1F;
  ASSERT_EQ(phy.setPhyTemplate(&tpl), RESULT_OK);
  // 0xFB95 with bits 7:4 set to 3 gives 0xFB35. 0x57 goes from 0x8000 to 0x9000 for a coarse value
  // of 1 in bits 14:12. Bit 7 turns 0x4A from 0xFF7F into 0xFFFF, and 0x1F in the low five bits
  // turns 0x44 from 0xFFE0 into 0xFFFF.
  EXPECT_EQ(ext(0x51), 0xFB35u);
  EXPECT_EQ(ext(0x57), 0x9000u);
  EXPECT_EQ(ext(0x4A), 0xFFFFu);
  EXPECT_EQ(ext(0x44), 0xFFFFu);
  // 0x47 holds only a step that was not changed, so it keeps its value exactly.
  EXPECT_EQ(ext(0x47), 0xABCDu);
  uint32_t value = 0;
  ASSERT_EQ(phy.getCoarseTuning(SPEED_100M, &value), RESULT_OK);
  EXPECT_EQ(value, 1u);
}

TEST_F(PhyTemplateOnController, ExportedTemplateImportsBackInRegisterOrder) {
  qztest::TempDir dir;
  const std::wstring path = dir.file("qz6295.cfg");
  ASSERT_EQ(phy.exportPhyTemplate(path.c_str()), RESULT_OK);
  for (const auto& [reg, value] : FACTORY) {
    // Inverting every register makes each bit the import restores visible in ext().
    setExt(reg, static_cast<uint16_t>(~value));
  }
  clearWrites();
  ASSERT_EQ(phy.importPhyTemplate(path.c_str()), RESULT_OK);
  // The import writes each register as a selection in 0x1E followed by its value in 0x1F, in the
  // order of FACTORY, and nothing else.
  Writes expected;
  for (const auto& [reg, value] : FACTORY) {
    expected.emplace_back(0x1E, reg);
    expected.emplace_back(0x1F, value);
  }
  EXPECT_EQ(writes(), expected);
  for (const auto& [reg, value] : FACTORY) {
    EXPECT_EQ(ext(reg), value) << std::hex << reg;
  }
}

}  // namespace
