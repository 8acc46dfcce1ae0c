/*
 * Drives the PHY through the driver interface's PHY register calls. Base registers are accessed
 * directly; an extended register is reached by writing its number to PHY_REG_EXT_ADDRESS and then
 * reading or writing PHY_REG_EXT_DATA, so the two steps of one access must not be split by another
 * extended access. Bit setters are read-modify-write through updateBits. Loopback, speed, reset,
 * link polls, remote loopback advertising, transmit test modes and the transmit template are built
 * on these, the template through phy_template's field descriptions and PhyTemplateSection files.
 * initialize must come first; until then, and after release, every register access returns
 * RESULT_ERROR.
 */
#include "OstrelManager.h"

#include <cstdio>
#include <optional>
#include <string>

#include "PhyTemplateSection.h"
#include "PollWait.h"

namespace {

// restartPhy waits at most this long for the reset bit to clear, reading every RESTART_POLL_MS.
constexpr uint32_t RESTART_TIMEOUT_MS = 100;
constexpr uint32_t RESTART_POLL_MS = 10;

// For example, value 0x1140 with bits 0x0800 on gives 0x1940, and with the bits off gives 0x1140
// again.
uint32_t withBits(uint32_t value, uint32_t bits, bool on) { return on ? (value | bits) : (value & ~bits); }

}  // namespace

ResultCode OstrelManager::initialize(KoraDriverInterface* driver) {
  // A null driver is refused, and any driver already held is kept.
  if (driver == nullptr) {
    return RESULT_ERROR;
  }
  m_pKoraDriverInterface = driver;
  return RESULT_OK;
}

void OstrelManager::release() { m_pKoraDriverInterface = nullptr; }

// ---- register access ----

ResultCode OstrelManager::readReg(uint32_t reg, uint32_t* value) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // The driver's result is passed back unchanged.
  return m_pKoraDriverInterface->readPhyReg(reg, value);
}

ResultCode OstrelManager::writeReg(uint32_t reg, uint32_t value) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->writePhyReg(reg, value);
}

ResultCode OstrelManager::readExtReg(uint32_t reg, uint32_t* value) {
  // The address is selected first; if that write fails, the data register is not touched.
  const ResultCode select = writeReg(PHY_REG_EXT_ADDRESS, reg);
  if (select != RESULT_OK) {
    return select;
  }
  return readReg(PHY_REG_EXT_DATA, value);
}

ResultCode OstrelManager::writeExtReg(uint32_t reg, uint32_t value) {
  const ResultCode select = writeReg(PHY_REG_EXT_ADDRESS, reg);
  if (select != RESULT_OK) {
    return select;
  }
  // The data lands in whichever extended register the address write selected.
  return writeReg(PHY_REG_EXT_DATA, value);
}

ResultCode OstrelManager::updateReg(uint32_t reg, uint32_t bits, bool on, WriteWhen when) {
  return updateBits(false, reg, bits, on, when);
}

ResultCode OstrelManager::updateExtReg(uint32_t reg, uint32_t bits, bool on, WriteWhen when) {
  return updateBits(true, reg, bits, on, when);
}

// Read-modify-write: a failed read writes nothing.
ResultCode OstrelManager::updateBits(bool extended, uint32_t reg, uint32_t bits, bool on, WriteWhen when) {
  uint32_t value = 0;
  const ResultCode read = extended ? readExtReg(reg, &value) : readReg(reg, &value);
  if (read != RESULT_OK) {
    return read;
  }
  const uint32_t updated = withBits(value, bits, on);
  // OnChange skips a write that would store the same value; Always writes even then.
  if (when == WriteWhen::OnChange && updated == value) {
    return RESULT_OK;
  }
  return extended ? writeExtReg(reg, updated) : writeReg(reg, updated);
}

ResultCode OstrelManager::readBit(bool extended, uint32_t reg, uint32_t bit, bool* on) {
  uint32_t value = 0;
  const ResultCode read = extended ? readExtReg(reg, &value) : readReg(reg, &value);
  // *on is left untouched when the read fails.
  if (read == RESULT_OK) {
    *on = (value & bit) != 0;
  }
  return read;
}

// ---- single bits ----

ResultCode OstrelManager::setSleepMode(bool sleep) {
  // This write happens even when the bit already has the wanted state.
  return updateExtReg(PHY_EXT_SLEEP, PHY_EXT_SLEEP_ON, sleep, WriteWhen::Always);
}

ResultCode OstrelManager::setExternalLoopback(bool on) {
  return updateExtReg(PHY_EXT_LOOPBACK, PHY_EXT_LOOPBACK_EXTERNAL, on, WriteWhen::Always);
}

ResultCode OstrelManager::setExtA000Bit1(bool on) {
  return updateExtReg(PHY_EXT_A000, PHY_EXT_A000_BIT1, on, WriteWhen::Always);
}

ResultCode OstrelManager::setReg10Bit1(bool on) { return updateReg(PHY_REG_10, PHY_REG10_BIT1, on, WriteWhen::Always); }

ResultCode OstrelManager::getInternalLoopbackStatus(bool* on) {
  return readBit(false, PHY_REG_CONTROL, PHY_CONTROL_LOOPBACK, on);
}

ResultCode OstrelManager::setInternalLoopbackStatus(bool on) {
  // The write is skipped when loopback is already in the wanted state.
  return updateReg(PHY_REG_CONTROL, PHY_CONTROL_LOOPBACK, on, WriteWhen::OnChange);
}

ResultCode OstrelManager::getExternalLoopbackStatus(bool* on) {
  return readBit(true, PHY_EXT_LOOPBACK, PHY_EXT_LOOPBACK_EXTERNAL, on);
}

ResultCode OstrelManager::setExternalLoopbackStatus(bool on) {
  return updateExtReg(PHY_EXT_LOOPBACK, PHY_EXT_LOOPBACK_EXTERNAL, on, WriteWhen::OnChange);
}

ResultCode OstrelManager::getExtA0Bit15(bool* on) { return readBit(true, PHY_EXT_A0, PHY_EXT_A0_BIT15, on); }

ResultCode OstrelManager::setPhyUtpChecker(uint8_t on) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // The flag goes to the driver as given.
  return m_pKoraDriverInterface->setPhyUtpChecker(on);
}

// ---- speed, reset and polls ----

ResultCode OstrelManager::softReset(bool autoNegotiation) {
  uint32_t value = 0;
  const ResultCode read = readReg(PHY_REG_CONTROL, &value);
  if (read != RESULT_OK) {
    return read;
  }
  // This sets the reset bit and switches autonegotiation in one write, keeping the other control
  // bits as read.
  value = withBits(value | PHY_CONTROL_RESET, PHY_CONTROL_AUTONEG, autoNegotiation);
  return writeReg(PHY_REG_CONTROL, value);
}

ResultCode OstrelManager::setSpeed(LinkSpeed speed, bool reset) {
  uint32_t control = 0;
  switch (speed) {
    case SPEED_AUTO:
      // For SPEED_AUTO the reset argument is ignored: a soft reset with autonegotiation on is
      // always done.
      return softReset(true);
    case SPEED_10M:
      control = PHY_CONTROL_FORCED_10M;
      break;
    case SPEED_100M:
      control = PHY_CONTROL_FORCED_100M;
      break;
    case SPEED_1000M:
      control = PHY_CONTROL_FORCED_1000M;
      break;
    default:
      return RESULT_NOT_APPLICABLE;
  }
  // A forced speed replaces the whole control register without reading it first; reset adds the
  // reset bit.
  return writeReg(PHY_REG_CONTROL, reset ? control | PHY_CONTROL_RESET : control);
}

ResultCode OstrelManager::checkSoftwareReset(uint32_t timeoutMs, uint32_t pollMs) {
  uint32_t control = 0;
  // Each round reads the control register and then tests it, ending once the reset bit reads 0,
  // the reset bit clearing itself when the reset completes.
  return pollUntil(timeoutMs, pollMs, [&] { return readReg(PHY_REG_CONTROL, &control); },
                   [&] { return (control & PHY_CONTROL_RESET) == 0; });
}

ResultCode OstrelManager::checkLinkup(uint32_t timeoutMs, uint32_t pollMs) {
  uint32_t status = 0;
  // Unlike the reset poll, this one passes m_pLinkWaitStop to pollUntil.
  return pollUntil(timeoutMs, pollMs, [&] { return readReg(PHY_REG_STATUS, &status); },
                   [&] { return (status & PHY_STATUS_LINK) != 0; }, m_pLinkWaitStop);
}

ResultCode OstrelManager::restartPhy() {
  uint32_t control = 0;
  ResultCode status = readReg(PHY_REG_CONTROL, &control);
  if (status != RESULT_OK) {
    return status;
  }
  // The control value is written back exactly as read, and then the reset bit is polled until it
  // reads clear.
  status = writeReg(PHY_REG_CONTROL, control);
  if (status != RESULT_OK) {
    return status;
  }
  return checkSoftwareReset(RESTART_TIMEOUT_MS, RESTART_POLL_MS);
}

// ---- remote loopback ----

ResultCode OstrelManager::getRemoteLoopback(bool* on, LinkSpeed* speed) {
  // *on is set before the advertisement is read, so a later failure leaves *on written but *speed
  // not.
  ResultCode status = readBit(true, PHY_EXT_REMOTE_LOOPBACK, PHY_EXT_REMOTE_LOOPBACK_ON, on);
  if (status != RESULT_OK) {
    return status;
  }
  uint32_t gigabit = 0;
  uint32_t advertise = 0;
  if ((status = readReg(PHY_REG_1000T_CONTROL, &gigabit)) != RESULT_OK ||
      (status = readReg(PHY_REG_ADVERTISE, &advertise)) != RESULT_OK) {
    return status;
  }
  const bool g = (gigabit & PHY_ADVERTISE_1000_FULL) != 0;
  const bool c = (advertise & PHY_ADVERTISE_100_FULL) != 0;
  const bool a = (advertise & PHY_ADVERTISE_10_FULL) != 0;
  // A speed is reported only when exactly one full-duplex mode is advertised; for example, 1000
  // and 100 full together read as SPEED_AUTO.
  if (g && !c && !a) {
    *speed = SPEED_1000M;
  } else if (!g && c && !a) {
    *speed = SPEED_100M;
  } else if (!g && !c && a) {
    *speed = SPEED_10M;
  } else {
    *speed = SPEED_AUTO;
  }
  return RESULT_OK;
}

ResultCode OstrelManager::setRemoteLoopback(bool on, LinkSpeed speed) {
  // The remote loopback bit is changed first; turning it off skips the advertisement and goes
  // straight to the restart.
  ResultCode status = updateExtReg(PHY_EXT_REMOTE_LOOPBACK, PHY_EXT_REMOTE_LOOPBACK_ON, on, WriteWhen::OnChange);
  if (status != RESULT_OK) {
    return status;
  }
  if (on) {
    uint32_t gigabit = 0;
    uint32_t advertise = 0;
    if ((status = readReg(PHY_REG_1000T_CONTROL, &gigabit)) != RESULT_OK ||
        (status = readReg(PHY_REG_ADVERTISE, &advertise)) != RESULT_OK) {
      return status;
    }
    // Only full-duplex modes are ever advertised here.
    constexpr uint32_t allAdvertised =
        PHY_ADVERTISE_10_HALF | PHY_ADVERTISE_10_FULL | PHY_ADVERTISE_100_HALF | PHY_ADVERTISE_100_FULL;
    constexpr uint32_t allGigabit = PHY_ADVERTISE_1000_HALF | PHY_ADVERTISE_1000_FULL;
    uint32_t advertiseOn = 0;
    uint32_t gigabitOn = 0;
    switch (speed) {
      case SPEED_1000M:
        gigabitOn = PHY_ADVERTISE_1000_FULL;
        break;
      case SPEED_100M:
        advertiseOn = PHY_ADVERTISE_100_FULL;
        break;
      case SPEED_10M:
        advertiseOn = PHY_ADVERTISE_10_FULL;
        break;
      default:
        // SPEED_AUTO, or any other value, advertises all three full-duplex modes.
        advertiseOn = PHY_ADVERTISE_100_FULL | PHY_ADVERTISE_10_FULL;
        gigabitOn = PHY_ADVERTISE_1000_FULL;
        break;
    }
    // For example, with SPEED_100M both gigabit bits are cleared and only 100 full stays among the
    // four advertisement bits; other bits are kept as read.
    gigabit = (gigabit & ~allGigabit) | gigabitOn;
    advertise = (advertise & ~allAdvertised) | advertiseOn;
    if ((status = writeReg(PHY_REG_1000T_CONTROL, gigabit)) != RESULT_OK ||
        (status = writeReg(PHY_REG_ADVERTISE, advertise)) != RESULT_OK) {
      return status;
    }
  }
  // The restart makes the new advertisement and loopback setting take effect.
  return restartPhy();
}

// ---- transmit test modes ----

ResultCode OstrelManager::startTestMode(LinkSpeed speed, uint32_t mode) {
  // These two writes come before the speed check, so SPEED_AUTO still changes them before
  // returning RESULT_NOT_APPLICABLE.
  ResultCode status = setExtA000Bit1(false);
  if (status != RESULT_OK) {
    return status;
  }
  if ((status = setSleepMode(false)) != RESULT_OK) {
    return status;
  }
  switch (speed) {
    case SPEED_10M:
      return startTestMode10M(mode);
    case SPEED_100M:
      return startTestMode100M();
    case SPEED_1000M:
      return startTestMode1000M(mode);
    default:
      return RESULT_NOT_APPLICABLE;
  }
}

ResultCode OstrelManager::startTestMode10M(uint32_t mode) {
  const ResultCode status = setSpeed(SPEED_10M, true);
  if (status != RESULT_OK) {
    return status;
  }
  // The mode is checked only after the speed was forced with a reset, so a bad mode leaves the PHY
  // at forced 10M.
  if (mode < 1 || mode > 5) {
    return RESULT_ERROR;
  }
  // Modes 1 to 5 select the test signals 0x0209 to 0x020D.
  return writeExtReg(PHY_EXT_LOOPBACK, 0x0208 + mode);
}

ResultCode OstrelManager::startTestMode100M() {
  // The 100M test takes no mode; the register 10 bit is written as the register's whole value.
  const ResultCode status = writeReg(PHY_REG_10, PHY_REG10_BIT1);
  if (status != RESULT_OK) {
    return status;
  }
  return setSpeed(SPEED_100M, true);
}

ResultCode OstrelManager::startTestMode1000M(uint32_t mode) {
  // These are indexed by mode - 1, so mode 1 writes 0x2200 and mode 4 writes 0x8200.
  static constexpr uint32_t gigabitControl[] = {0x2200, 0x5A00, 0x7200, 0x8200};
  ResultCode status = writeReg(PHY_REG_10, PHY_REG10_BIT1);
  if (status != RESULT_OK) {
    return status;
  }
  if ((status = setSpeed(SPEED_1000M, true)) != RESULT_OK) {
    return status;
  }
  // As at 10M, this check runs after the forced speed and reset were already written.
  if (mode < 1 || mode > 4) {
    return RESULT_ERROR;
  }
  if ((status = writeReg(PHY_REG_1000T_CONTROL, gigabitControl[mode - 1])) != RESULT_OK) {
    return status;
  }
  return writeExtReg(PHY_EXT_00, 0x8140);
}

// ---- transmit template ----

ResultCode OstrelManager::readTemplateRegisters(PhyRegisterMap& map) {
  // The map is emptied first, so a failed read leaves only the registers read before the failure.
  map.clear();
  for (const uint32_t reg : phy_template::READ_ORDER) {
    uint32_t value = 0;
    const ResultCode status = readExtReg(reg, &value);
    if (status != RESULT_OK) {
      return status;
    }
    map[reg] = value;
  }
  return RESULT_OK;
}

ResultCode OstrelManager::getPhyTemplate(PhyRegisterMap& map) { return readTemplateRegisters(map); }

ResultCode OstrelManager::getPhyTemplate(PhyTemplate* tpl) {
  PhyRegisterMap map;
  const ResultCode status = getPhyTemplate(map);
  if (status != RESULT_OK) {
    return status;
  }
  return registerMapToTemplate(map, tpl);
}

ResultCode OstrelManager::setPhyTemplate(const PhyRegisterMap& map) {
  // Each entry is written in turn; the first failure stops the loop, and earlier writes stay.
  for (const auto& [reg, value] : map) {
    const ResultCode status = writeExtReg(reg, value);
    if (status != RESULT_OK) {
      return status;
    }
  }
  return RESULT_OK;
}

ResultCode OstrelManager::setPhyTemplate(const PhyTemplate* tpl) {
  PhyRegisterMap map;
  const ResultCode status = templateToRegisterMap(tpl, map);
  if (status != RESULT_OK) {
    return status;
  }
  return setPhyTemplate(map);
}

ResultCode OstrelManager::templateToRegisterMap(const PhyTemplate* tpl, PhyRegisterMap& map) {
  // The template is merged onto the registers' current values, so bits it does not describe keep
  // what the PHY holds.
  const ResultCode status = readTemplateRegisters(map);
  if (status != RESULT_OK) {
    return status;
  }
  for (auto& [reg, value] : map) {
    value = phy_template::mergeRegister(*tpl, reg, value);
  }
  return RESULT_OK;
}

ResultCode OstrelManager::registerMapToTemplate(const PhyRegisterMap& map, PhyTemplate* tpl) {
  for (const uint32_t reg : phy_template::READ_ORDER) {
    const auto found = map.find(reg);
    if (found == map.end()) {
      // Every register in READ_ORDER must be present; a missing one returns with tpl only partly
      // filled.
      return RESULT_NOT_APPLICABLE;
    }
    phy_template::extractRegister(reg, found->second, *tpl);
  }
  return RESULT_OK;
}

ResultCode OstrelManager::readTemplateField(const PhyTemplateField& field, uint32_t* value) {
  uint32_t reg = 0;
  const ResultCode status = readExtReg(field.reg, &reg);
  if (status == RESULT_OK) {
    *value = field.from(reg);
  }
  return status;
}

ResultCode OstrelManager::writeTemplateField(const PhyTemplateField& field, uint32_t value) {
  uint32_t reg = 0;
  const ResultCode status = readExtReg(field.reg, &reg);
  if (status != RESULT_OK) {
    return status;
  }
  // Only the field's bits change; the rest of the register is written back as read.
  return writeExtReg(field.reg, field.into(reg, value));
}

namespace {
// The range is 0 to the field's mask as it stands, e.g. a mask of 0x1F gives 0..31.
void storeRange(const PhyTemplateField& field, uint32_t* min, uint32_t* max) {
  *min = 0;
  *max = field.mask;
}

// The template's coarse and fine tuning of one link speed; automatic
// negotiation has none.
struct SpeedTuning {
  PhyTemplateField coarse;
  PhyTemplateField fine;
};

std::optional<SpeedTuning> speedTuning(LinkSpeed speed) {
  switch (speed) {
    case SPEED_1000M:
      return SpeedTuning{phy_template::COARSE_TUNING_1000M, phy_template::FINE_TUNING_1000M};
    case SPEED_100M:
      return SpeedTuning{phy_template::COARSE_TUNING_100M, phy_template::FINE_TUNING_100M};
    case SPEED_10M:
      return SpeedTuning{phy_template::COARSE_TUNING_10M, phy_template::FINE_TUNING_10M};
    default:
      return std::nullopt;
  }
}
}  // namespace

void OstrelManager::getDriverCurrentRange(uint32_t* min, uint32_t* max) {
  storeRange(phy_template::DRIVER_CURRENT, min, max);
}

void OstrelManager::getCoarseTuningRange(uint32_t* min, uint32_t* max) {
  // The 1000M field's range is reported for all speeds.
  storeRange(phy_template::COARSE_TUNING_1000M, min, max);
}

void OstrelManager::getFineTuningRange(uint32_t* min, uint32_t* max) {
  storeRange(phy_template::FINE_TUNING_1000M, min, max);
}

void OstrelManager::getOutputImpedanceRange(uint32_t* min, uint32_t* max) {
  storeRange(phy_template::OUTPUT_IMPEDANCE, min, max);
}

void OstrelManager::getRiseFallStepRange(uint8_t step, uint32_t* min, uint32_t* max) {
  storeRange(phy_template::riseFallStep(step), min, max);
}

void OstrelManager::getLowPassFilterRange(uint32_t* min, uint32_t* max) {
  storeRange(phy_template::LOW_PASS_FILTER, min, max);
}

ResultCode OstrelManager::getDriverCurrent(uint32_t* value) {
  return readTemplateField(phy_template::DRIVER_CURRENT, value);
}

ResultCode OstrelManager::getCoarseTuning(LinkSpeed speed, uint32_t* value) {
  const std::optional<SpeedTuning> tuning = speedTuning(speed);
  // Autonegotiation has no tuning, so nothing is read for it.
  return tuning ? readTemplateField(tuning->coarse, value) : RESULT_NOT_APPLICABLE;
}

ResultCode OstrelManager::getFineTuning(LinkSpeed speed, uint32_t* value) {
  const std::optional<SpeedTuning> tuning = speedTuning(speed);
  return tuning ? readTemplateField(tuning->fine, value) : RESULT_NOT_APPLICABLE;
}

ResultCode OstrelManager::getOutputImpedance(uint32_t* value) {
  return readTemplateField(phy_template::OUTPUT_IMPEDANCE, value);
}

ResultCode OstrelManager::getRiseFallStepEnable(bool* enabled) {
  uint32_t value = 0;
  const ResultCode status = readTemplateField(phy_template::RISE_FALL_STEP_ENABLE, &value);
  // Any nonzero field value reads as enabled.
  if (status == RESULT_OK) {
    *enabled = value != 0;
  }
  return status;
}

ResultCode OstrelManager::setRiseFallStepEnable(bool enable) {
  return writeTemplateField(phy_template::RISE_FALL_STEP_ENABLE, enable ? 1 : 0);
}

ResultCode OstrelManager::getRiseFallStep(uint8_t step, uint32_t* value) {
  return readTemplateField(phy_template::riseFallStep(step), value);
}

ResultCode OstrelManager::setRiseFallStep(uint8_t step, uint32_t value) {
  return writeTemplateField(phy_template::riseFallStep(step), value);
}

ResultCode OstrelManager::getLowPassFilter(uint32_t* value) {
  return readTemplateField(phy_template::LOW_PASS_FILTER, value);
}

ResultCode OstrelManager::setLowPassFilter(uint32_t value) {
  return writeTemplateField(phy_template::LOW_PASS_FILTER, value);
}

// ---- template file ----

ResultCode OstrelManager::exportPhyTemplate(const wchar_t* path) {
  PhyRegisterMap map;
  const ResultCode status = getPhyTemplate(map);
  if (status != RESULT_OK) {
    return status;
  }
  // A key that cannot be written is left out of the file, the export goes on.
  const int written = PhyTemplateSection::exportTo(path, map, PhyTemplateSection::KeyWriteFailure::Ignored);
  // Only -2 from exportTo is passed on; any other result counts as success.
  return written == -2 ? -2 : RESULT_OK;
}

ResultCode OstrelManager::importPhyTemplate(const wchar_t* path) {
  PhyRegisterMap map;
  // The imported map is written as it stands, without merging onto the current register values.
  if (!PhyTemplateSection::importFrom(path, map)) {
    return RESULT_ERROR;
  }
  return setPhyTemplate(map);
}
