// The PHY's transmit template: its named parameters and its raw register form.
#pragma once
#include <cstdint>
#include <iterator>
#include <map>

#include "KoraRegisters.h"

// Extended register number -> value, iterated in ascending register order.
// A complete map holds 0x40 to 0x47, 0x4A, 0x51 and 0x57.
typedef std::map<uint32_t, uint32_t> PhyRegisterMap;

struct PhyTemplate {
  uint16_t driverCurrent = 0;
  uint16_t coarseTuning1000M = 0;
  uint16_t fineTuning1000M = 0;
  uint16_t coarseTuning100M = 0;
  uint16_t fineTuning100M = 0;
  uint16_t coarseTuning10M = 0;
  uint16_t fineTuning10M = 0;
  uint16_t outputImpedance = 0;
  bool riseFallStepEnable = false;
  uint16_t riseFallStep[8] = {};  // steps 1 to 8
  uint16_t lowPassFilter = 0;

  bool operator==(const PhyTemplate&) const = default;
};

constexpr uint32_t PHY_TEMPLATE_STEP_COUNT = 8;

// One template parameter: `mask` wide at `shift` in extended register `reg`.
struct PhyTemplateField {
  uint32_t reg;
  uint32_t shift;
  uint32_t mask;

  constexpr uint32_t from(uint32_t regValue) const { return (regValue >> shift) & mask; }
  // The register value with this field replaced; a wider value loses its high bits.
  constexpr uint32_t into(uint32_t regValue, uint32_t fieldValue) const {
    return (regValue & ~(mask << shift)) | ((fieldValue & mask) << shift);
  }
};

namespace phy_template {
constexpr PhyTemplateField FINE_TUNING_1000M{PHY_EXT_TEMPLATE_MAIN, 0, 0xF};
constexpr PhyTemplateField DRIVER_CURRENT{PHY_EXT_TEMPLATE_MAIN, 4, 0xF};
constexpr PhyTemplateField COARSE_TUNING_1000M{PHY_EXT_TEMPLATE_MAIN, 9, 0x7};
constexpr PhyTemplateField LOW_PASS_FILTER{PHY_EXT_TEMPLATE_MAIN, 12, 0x3};
constexpr PhyTemplateField OUTPUT_IMPEDANCE{PHY_EXT_TEMPLATE_MAIN, 14, 0x1};
constexpr PhyTemplateField FINE_TUNING_10M{PHY_EXT_TEMPLATE_SPEED, 0, 0xF};
constexpr PhyTemplateField COARSE_TUNING_10M{PHY_EXT_TEMPLATE_SPEED, 4, 0x7};
constexpr PhyTemplateField FINE_TUNING_100M{PHY_EXT_TEMPLATE_SPEED, 8, 0xF};
constexpr PhyTemplateField COARSE_TUNING_100M{PHY_EXT_TEMPLATE_SPEED, 12, 0x7};
constexpr PhyTemplateField RISE_FALL_STEP_ENABLE{PHY_EXT_RISE_FALL_ENABLE, 7, 0x1};

// Steps 0 to 3 are four bits wide, steps from 4 up five bits.
constexpr PhyTemplateField riseFallStep(uint32_t step) {
  return {PHY_EXT_RISE_FALL_STEP_FIRST + step, 0, step < 4 ? 0xFu : 0x1Fu};
}

// The order in which the template's registers are read and converted.
constexpr uint32_t READ_ORDER[] = {PHY_EXT_TEMPLATE_MAIN,            PHY_EXT_TEMPLATE_SPEED,
                                   PHY_EXT_RISE_FALL_ENABLE,         PHY_EXT_RISE_FALL_STEP_FIRST,
                                   PHY_EXT_RISE_FALL_STEP_FIRST + 1, PHY_EXT_RISE_FALL_STEP_FIRST + 2,
                                   PHY_EXT_RISE_FALL_STEP_FIRST + 3, PHY_EXT_RISE_FALL_STEP_FIRST + 4,
                                   PHY_EXT_RISE_FALL_STEP_FIRST + 5, PHY_EXT_RISE_FALL_STEP_FIRST + 6,
                                   PHY_EXT_RISE_FALL_STEP_FIRST + 7};
static_assert(std::size(READ_ORDER) == 3 + PHY_TEMPLATE_STEP_COUNT);

// Every field of `tpl` that lives in register `reg`, merged into `regValue`.
uint32_t mergeRegister(const PhyTemplate& tpl, uint32_t reg, uint32_t regValue);
// Every field that lives in register `reg`, taken from `regValue` into `tpl`.
void extractRegister(uint32_t reg, uint32_t regValue, PhyTemplate& tpl);
}  // namespace phy_template
