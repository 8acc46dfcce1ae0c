/*
 * Converts between a PhyTemplate's named fields and the raw values of its extended registers, one
 * register at a time. mergeRegister starts from a register's present value and replaces only the
 * template fields that live in it, so every other bit passes through. extractRegister is its
 * inverse and leaves the fields of other registers in the template untouched. A register outside
 * the template comes back unchanged from mergeRegister and changes nothing in extractRegister.
 */
#include "PhyTemplate.h"

namespace phy_template {

uint32_t mergeRegister(const PhyTemplate& tpl, uint32_t reg, uint32_t value) {
  switch (reg) {
    case PHY_EXT_TEMPLATE_MAIN:
      // Each field is masked before it is shifted, so a driverCurrent of 0x13 puts only 0x3 into
      // bits 7:4, as 0x30.
      value = FINE_TUNING_1000M.into(value, tpl.fineTuning1000M);
      value = DRIVER_CURRENT.into(value, tpl.driverCurrent);
      value = COARSE_TUNING_1000M.into(value, tpl.coarseTuning1000M);
      value = LOW_PASS_FILTER.into(value, tpl.lowPassFilter);
      return OUTPUT_IMPEDANCE.into(value, tpl.outputImpedance);
    case PHY_EXT_TEMPLATE_SPEED:
      value = FINE_TUNING_10M.into(value, tpl.fineTuning10M);
      value = COARSE_TUNING_10M.into(value, tpl.coarseTuning10M);
      value = FINE_TUNING_100M.into(value, tpl.fineTuning100M);
      return COARSE_TUNING_100M.into(value, tpl.coarseTuning100M);
    case PHY_EXT_RISE_FALL_ENABLE:
      return RISE_FALL_STEP_ENABLE.into(value, tpl.riseFallStepEnable ? 1 : 0);
    default:
      // Step registers are consecutive: PHY_EXT_RISE_FALL_STEP_FIRST + 5 is step 5 in
      // riseFallStep[5]. The upper bound keeps the index inside the eight-entry array.
      if (reg >= PHY_EXT_RISE_FALL_STEP_FIRST && reg < PHY_EXT_RISE_FALL_STEP_FIRST + PHY_TEMPLATE_STEP_COUNT) {
        const uint32_t step = reg - PHY_EXT_RISE_FALL_STEP_FIRST;
        // Steps 0 to 3 keep four bits and later steps five, so a value of 0x1F stores 0xF at step
        // 2 but all of it at step 6.
        return riseFallStep(step).into(value, tpl.riseFallStep[step]);
      }
      return value;
  }
}

void extractRegister(uint32_t reg, uint32_t value, PhyTemplate& tpl) {
  switch (reg) {
    case PHY_EXT_TEMPLATE_MAIN:
      tpl.fineTuning1000M = static_cast<uint16_t>(FINE_TUNING_1000M.from(value));
      tpl.driverCurrent = static_cast<uint16_t>(DRIVER_CURRENT.from(value));
      tpl.coarseTuning1000M = static_cast<uint16_t>(COARSE_TUNING_1000M.from(value));
      tpl.lowPassFilter = static_cast<uint16_t>(LOW_PASS_FILTER.from(value));
      tpl.outputImpedance = static_cast<uint16_t>(OUTPUT_IMPEDANCE.from(value));
      return;
    case PHY_EXT_TEMPLATE_SPEED:
      tpl.fineTuning10M = static_cast<uint16_t>(FINE_TUNING_10M.from(value));
      tpl.coarseTuning10M = static_cast<uint16_t>(COARSE_TUNING_10M.from(value));
      tpl.fineTuning100M = static_cast<uint16_t>(FINE_TUNING_100M.from(value));
      tpl.coarseTuning100M = static_cast<uint16_t>(COARSE_TUNING_100M.from(value));
      return;
    case PHY_EXT_RISE_FALL_ENABLE:
      // Any set bit 7 reads as enabled; mergeRegister writes it back as exactly 1 or 0.
      tpl.riseFallStepEnable = RISE_FALL_STEP_ENABLE.from(value) != 0;
      return;
    default:
      if (reg >= PHY_EXT_RISE_FALL_STEP_FIRST && reg < PHY_EXT_RISE_FALL_STEP_FIRST + PHY_TEMPLATE_STEP_COUNT) {
        const uint32_t step = reg - PHY_EXT_RISE_FALL_STEP_FIRST;
        tpl.riseFallStep[step] = static_cast<uint16_t>(riseFallStep(step).from(value));
      }
      return;
  }
}

}  // namespace phy_template
