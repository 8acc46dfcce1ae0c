/*
 * Simulates the PHY, with MII registers in a fixed array and extended registers in a map reached
 * through the 0x1E select / 0x1F data window. writeMii logs each write and routes control,
 * test-mode and window writes to writeControl, writeExt and endTestMode. The link is never stored:
 * link() derives it on each call from the control bits, cable, partner speed and clock. It stays
 * down until m_linkUpAtMs, which dropLink pushes forward.
 */
#include "PhyModel.h"

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

namespace {
constexpr uint16_t CONTROL_RESET = 0x8000;
constexpr uint16_t CONTROL_LOOPBACK = 0x4000;
constexpr uint16_t CONTROL_SPEED_LOW = 0x2000;
constexpr uint16_t CONTROL_AUTONEG = 0x1000;
constexpr uint16_t CONTROL_SPEED_HIGH = 0x0040;
constexpr uint16_t CONTROL_FULL_DUPLEX = 0x0100;
// What a reset takes from the value written with it: the speed, duplex and
// auto-negotiation it is to come up with. Loopback, power-down, isolate,
// restart auto-negotiation, collision test and the rest return to 0.
constexpr uint16_t CONTROL_KEPT_BY_RESET = CONTROL_SPEED_LOW | CONTROL_AUTONEG | CONTROL_FULL_DUPLEX | CONTROL_SPEED_HIGH;
constexpr uint16_t STATUS_BASE = 0x7949;
constexpr uint16_t STATUS_LINK = 0x0004;
constexpr uint16_t STATUS_AUTONEG_DONE = 0x0020;
constexpr uint32_t EXT_SLEEP = 0x27;
constexpr uint16_t SLEEP_BIT = 0x8000;
constexpr uint32_t EXT_LOOPBACK = 0x0A;
constexpr uint16_t EXTERNAL_LOOPBACK_BIT = 0x0010;
constexpr uint32_t MII_1000T_CONTROL = 0x09;
constexpr uint16_t TEST_MODE_BITS = 0xE000;
constexpr uint32_t MII_10 = 0x10;
constexpr uint16_t TEST_100M_BIT = 0x0002;
// The 10 Mb/s test signals 1 to 5 in extended register 0x0A.
constexpr uint16_t SIGNAL_10M_BASE = 0x0208;
} // namespace

// Control 0x1140 is AUTONEG | FULL_DUPLEX | SPEED_HIGH, so auto-negotiation is on with a forced
// rate of 1000 Mb/s; restart writes the same value.
PhyModel PhyModel::factory() {
  PhyModel phy;
  phy.m_mii[0x00] = 0x1140;
  phy.m_mii[0x02] = 0x4F51;
  phy.m_mii[0x03] = 0xE4A1;
  phy.m_mii[0x04] = 0x01E1;
  phy.m_mii[0x09] = 0x0200;
  return phy;
}

// Speed high alone gives 1000 Mb/s, speed low gives 100 Mb/s even with speed high set, and neither
// gives 10 Mb/s.
LinkRate PhyModel::forcedRate() const {
  const uint16_t control = m_mii[0];
  if ((control & CONTROL_SPEED_HIGH) != 0 && (control & CONTROL_SPEED_LOW) == 0) {
    return LinkRate::M1000;
  }
  return (control & CONTROL_SPEED_LOW) != 0 ? LinkRate::M100 : LinkRate::M10;
}

LinkStatus PhyModel::link(uint64_t nowMs) const {
  LinkStatus status;
  const uint16_t control = m_mii[0];
  // Sleep mode (energy detect) leaves a link alone; switching it restarts the link.
  if (m_testMode.active() || nowMs < m_linkUpAtMs || nowMs < m_resetUntilMs) {
    return status;
  }
  // Internal loopback needs no cable, so it is checked before the cable.
  if ((control & CONTROL_LOOPBACK) != 0) {
    status.up = true;
    status.rate = forcedRate();
    return status;
  }
  // External loopback listens for its own signal: only a plug gives it back.
  const bool externalLoopback = (readExt(EXT_LOOPBACK) & EXTERNAL_LOOPBACK_BIT) != 0;
  if (m_cable == Cable::None || (externalLoopback && m_cable != Cable::LoopbackPlug)) {
    return status;
  }
  // With a forced speed, a plug links at any rate, but a partner links only if the forced rate is
  // no faster than its top (M10 < M100 < M1000).
  if ((control & CONTROL_AUTONEG) == 0) {
    status.rate = forcedRate();
    status.up = m_cable == Cable::LoopbackPlug || status.rate <= m_partnerTop;
    return status;
  }
  // Highest common full-duplex rate; a loopback plug answers with our own advertisement.
  const LinkRate top = m_cable == Cable::Partner ? m_partnerTop : LinkRate::M1000;
  // For example, a partner top of M100 with both 1000 and 100 advertised skips 1000 and links at
  // 100. The 10 Mb/s branch needs no top check, since M10 is the lowest rate.
  if ((m_mii[0x09] & 0x0200) != 0 && top >= LinkRate::M1000) {
    status.rate = LinkRate::M1000;
  } else if ((m_mii[0x04] & 0x0100) != 0 && top >= LinkRate::M100) {
    status.rate = LinkRate::M100;
  } else if ((m_mii[0x04] & 0x0040) != 0) {
    status.rate = LinkRate::M10;
  } else {
    // With no common rate advertised, the link stays down despite the cable.
    return status;
  }
  status.up = true;
  return status;
}

uint16_t PhyModel::readMii(uint32_t reg, uint64_t nowMs) const {
  switch (reg) {
  case 0x00:
    // The reset bit is not stored; it reads as set until m_resetUntilMs. A reset written at 1000
    // ms reads 0x8000 until 1020 ms and then appears to self-clear.
    return static_cast<uint16_t>(m_mii[0] | (nowMs < m_resetUntilMs ? CONTROL_RESET : 0));
  case 0x01: {
    const LinkStatus status = link(nowMs);
    uint16_t value = STATUS_BASE;
    if (status.up) {
      value |= STATUS_LINK;
      if ((m_mii[0] & CONTROL_AUTONEG) != 0) {
        value |= STATUS_AUTONEG_DONE;
      }
    }
    return value;
  }
  case EXT_DATA:
    return readExt(m_mii[EXT_SELECT]);
  default:
    return reg < MII_COUNT ? m_mii[reg] : 0;
  }
}

void PhyModel::writeMii(uint32_t reg, uint16_t value, uint64_t nowMs) {
  if (reg >= MII_COUNT) {
    return;
  }
  // Writes are logged before dispatch, so status and data-window writes are recorded too.
  m_writes.add(reg, value);
  switch (reg) {
  case 0x00:
    writeControl(value, nowMs);
    break;
  case MII_1000T_CONTROL:
    // A nonzero test field ends any running test, restoring what it changed, then enters mode
    // value >> 13; for example, 0x4200 gives mode 2. A zero field leaves a running test alone.
    if ((value & TEST_MODE_BITS) != 0) {
      endTestMode();
      m_testMode.enter(PhyTestMode::Kind::Test1000M, value >> 13);
    }
    m_mii[reg] = value;
    break;
  case MII_10:
    m_mii[reg] = value;
    m_testMode.setArmed100M((value & TEST_100M_BIT) != 0);
    break;
  case 0x01:
    break;  // status is read-only
  case EXT_DATA:
    // Window data goes to the selected extended register and never to m_mii.
    writeExt(m_mii[EXT_SELECT], value, nowMs);
    break;
  default:
    m_mii[reg] = value;
  }
}

// The reset bit self-clears after RESET_MS. A reset returns the control bits
// to their defaults but for the speed, duplex and auto-negotiation written with
// it, so it ends loopback, power-down and isolation as a real PHY's does.
// Any control write restarts the link and ends a running test mode; one that
// forces 100 Mb/s right after MII 0x10 bit 1 was set starts the 100 Mb/s test.
void PhyModel::writeControl(uint16_t value, uint64_t nowMs) {
  // Writing 0x9140 starts a 20 ms reset window and stores 0x9140 & CONTROL_KEPT_BY_RESET = 0x1140.
  if ((value & CONTROL_RESET) != 0) {
    m_resetUntilMs = nowMs + RESET_MS;
    m_mii[0] = static_cast<uint16_t>(value & CONTROL_KEPT_BY_RESET);
  } else {
    m_mii[0] = value;
  }
  dropLink(nowMs);
  endTestMode();
  // Forced 100 means auto-negotiation and speed high are clear and speed low is set in the written
  // value. A reset write keeps these bits, so it can start the test too.
  const bool forced100 = (value & (CONTROL_AUTONEG | CONTROL_SPEED_HIGH | CONTROL_SPEED_LOW)) == CONTROL_SPEED_LOW;
  if (m_testMode.armed100M() && forced100) {
    m_testMode.enter(PhyTestMode::Kind::Test100M, 0);
  }
  // Arming lasts for one control write only, whether or not the test started.
  m_testMode.setArmed100M(false);
}

// Undoes what the running test overwrote before clearing it: the test field of MII 0x09, or
// extended 0x0A for a 10 Mb/s signal. The 100 Mb/s test changed no register.
void PhyModel::endTestMode() {
  switch (m_testMode.kind()) {
  case PhyTestMode::Kind::Test1000M:
    m_mii[MII_1000T_CONTROL] = static_cast<uint16_t>(m_mii[MII_1000T_CONTROL] & ~TEST_MODE_BITS);
    break;
  case PhyTestMode::Kind::Signal10M:
    m_ext[EXT_LOOPBACK] = m_testMode.savedExt0A();
    break;
  case PhyTestMode::Kind::Test100M:
  case PhyTestMode::Kind::None:
    break;
  }
  m_testMode.end();
}

uint16_t PhyModel::readExt(uint32_t reg) const {
  // Uses find rather than operator[], so a missing register reads as 0 without being added to the
  // map.
  const auto it = m_ext.find(reg);
  return it == m_ext.end() ? 0 : it->second;
}

void PhyModel::writeExt(uint32_t reg, uint16_t value, uint64_t nowMs) {
  const uint16_t before = readExt(reg);
  // Only BASE+1 to BASE+5 select signals 1 to 5; any other value is simply stored.
  if (reg == EXT_LOOPBACK && value > SIGNAL_10M_BASE && value <= SIGNAL_10M_BASE + 5) {
    // The pre-test value is saved only on entry. Going from signal 2 to signal 4 keeps the value
    // from before signal 2 for endTestMode to restore.
    if (m_testMode.kind() != PhyTestMode::Kind::Signal10M) {
      endTestMode();
      m_testMode.setSavedExt0A(readExt(EXT_LOOPBACK));
    }
    m_testMode.enter(PhyTestMode::Kind::Signal10M, value - SIGNAL_10M_BASE);
  }
  m_ext[reg] = value;
  // Switching sleep mode or external loopback makes the PHY link anew.
  const uint16_t changed = before ^ value;
  if ((reg == EXT_SLEEP && (changed & SLEEP_BIT) != 0) ||
      (reg == EXT_LOOPBACK && (changed & EXTERNAL_LOOPBACK_BIT) != 0)) {
    dropLink(nowMs);
  }
}

// Also clears the reset window, so after restart link() waits only for the link delay.
void PhyModel::restart(uint64_t nowMs) {
  endTestMode();
  m_testMode.setArmed100M(false);
  m_mii[0] = 0x1140;
  m_mii[MII_1000T_CONTROL] = static_cast<uint16_t>(m_mii[MII_1000T_CONTROL] & ~TEST_MODE_BITS);
  // operator[] creates these two entries if absent, so they then appear in the JSON as 0x0000.
  m_ext[EXT_SLEEP] = static_cast<uint16_t>(readExt(EXT_SLEEP) & ~SLEEP_BIT);
  m_ext[EXT_LOOPBACK] = static_cast<uint16_t>(readExt(EXT_LOOPBACK) & ~EXTERNAL_LOOPBACK_BIT);
  m_resetUntilMs = 0;
  dropLink(nowMs);
}

void PhyModel::setCable(Cable cable, LinkRate partnerTop, uint64_t nowMs) {
  if (cable != m_cable || partnerTop != m_partnerTop) {
    m_cable = cable;
    m_partnerTop = partnerTop;
    dropLink(nowMs);
  }
}

const char* PhyModel::cableName(Cable cable) {
  switch (cable) {
  case Cable::None: return "none";
  case Cable::LoopbackPlug: return "loopback";
  case Cable::Partner: return "partner";
  }
  return "partner";
}

bool PhyModel::parseCable(const std::string& text, Cable& cable) {
  // Matches the exact names from cableName; on no match, cable keeps its value.
  for (Cable c : {Cable::None, Cable::LoopbackPlug, Cable::Partner}) {
    if (text == cableName(c)) {
      cable = c;
      return true;
    }
  }
  return false;
}

nlohmann::json PhyModel::toJson() const {
  nlohmann::json mii = nlohmann::json::object();
  for (uint32_t reg = 0; reg < MII_COUNT; ++reg) {
    if (reg != EXT_DATA) {
      mii[hex(reg, 2)] = hex(m_mii[reg], 4);
    }
  }
  nlohmann::json ext = nlohmann::json::object();
  for (const auto& [reg, value] : m_ext) {
    ext[hex(reg, 4)] = hex(value, 4);
  }
  static const int speeds[] = {10, 100, 1000};
  return {
      {"mii", mii},
      {"ext", ext},
      {"cable", cableName(m_cable)},
      {"partnerSpeed", speeds[static_cast<int>(m_partnerTop)]},
      {"linkDelayMs", m_linkDelayMs},
      {"linkUpAtMs", m_linkUpAtMs},
      {"resetUntilMs", m_resetUntilMs},
      {"testMode", m_testMode.toJson()},
      {"writes", m_writes.toJson()},
  };
}

namespace {

// Each "0xREG": "0xVALUE" of section whose register lies in registers and
// whose value is a 16-bit number, handed to store.
template <class Store>
bool readRegisters(const nlohmann::json& section, jsonf::Range registers, std::string& problem, Store store) {
  constexpr jsonf::Range values = jsonf::rangeOf<uint16_t>();
  if (!section.is_object()) {
    return true;
  }
  for (const auto& [key, item] : section.items()) {
    uint64_t reg = 0;
    uint64_t value = 0;
    // Non-numeric keys are skipped, while a numeric key outside registers fails the whole section.
    const jsonf::Fit regFit = jsonf::fit(key, registers, reg);
    if (regFit == jsonf::Fit::Outside) {
      problem = jsonf::outside(key + " (the register)", key, registers);
      return false;
    }
    const jsonf::Fit valueFit = jsonf::fit(item, values, value);
    // A bad value fails only under a valid register; non-numeric values are skipped. Entries
    // stored before a failure stay stored.
    if (regFit == jsonf::Fit::Inside && valueFit == jsonf::Fit::Outside) {
      problem = jsonf::outside(key, item, values);
      return false;
    }
    if (regFit == jsonf::Fit::Inside && valueFit == jsonf::Fit::Inside) {
      store(static_cast<uint32_t>(reg), static_cast<uint16_t>(value));
    }
  }
  return true;
}

bool readPartnerSpeed(const nlohmann::json& json, LinkRate& rate, std::string& problem) {
  uint64_t speed = 1000;
  if (!jsonf::number(json, "partnerSpeed", speed, problem)) {
    return false;
  }
  switch (speed) {
  case 10: rate = LinkRate::M10; return true;
  case 100: rate = LinkRate::M100; return true;
  case 1000: rate = LinkRate::M1000; return true;
  default: problem = "partnerSpeed is " + json.at("partnerSpeed").dump() + ", not 10, 100 or 1000"; return false;
  }
}

} // namespace

bool PhyModel::fromJson(const nlohmann::json& json, std::string& problem) {
  // Registers merge into the current state, so entries absent from the JSON keep their values.
  const auto storeMii = [this](uint32_t reg, uint16_t value) { m_mii[reg] = value; };
  const auto storeExt = [this](uint32_t reg, uint16_t value) { m_ext[reg] = value; };
  if (!jsonf::within("mii", readRegisters(jsonf::section(json, "mii"), {0, MII_COUNT - 1}, problem, storeMii), problem) ||
      !jsonf::within("ext", readRegisters(jsonf::section(json, "ext"), {0, 0xFFFF}, problem, storeExt), problem)) {
    return false;
  }
  parseCable(jsonf::text(json, "cable", cableName(m_cable)), m_cable);
  m_partnerTop = LinkRate::M1000;
  // The chain stops at its first failure and leaves earlier fields applied. The write log is
  // replaced only when a writes key is present.
  return readPartnerSpeed(json, m_partnerTop, problem) &&
         jsonf::number(json, "linkDelayMs", m_linkDelayMs, problem) &&
         jsonf::number(json, "linkUpAtMs", m_linkUpAtMs, problem) &&
         jsonf::number(json, "resetUntilMs", m_resetUntilMs, problem) &&
         jsonf::within("testMode", m_testMode.fromJson(jsonf::section(json, "testMode"), problem), problem) &&
         (!json.contains("writes") || jsonf::within("writes", m_writes.fromJson(json["writes"], problem), problem));
}

} // namespace qzsim
