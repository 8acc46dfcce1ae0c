// The integrated PHY: MII registers 0-31 and the extended registers behind the
// 0x1E (number) / 0x1F (data) window, with a link that follows the cable, the
// control register, the transmit test mode and the clock of the model. Every
// MII write is kept in a bounded log.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "LinkStatus.h"
#include "PhyTestMode.h"
#include "PhyWriteLog.h"

namespace qzsim {

class PhyModel {
public:
  enum class Cable { None, LoopbackPlug, Partner };
  static constexpr uint32_t MII_COUNT = 32;
  static constexpr uint32_t EXT_SELECT = 0x1E;
  static constexpr uint32_t EXT_DATA = 0x1F;
  static constexpr uint64_t RESET_MS = 20;

  static PhyModel factory();

  uint16_t readMii(uint32_t reg, uint64_t nowMs) const;
  void writeMii(uint32_t reg, uint16_t value, uint64_t nowMs);
  uint16_t readExt(uint32_t reg) const;
  void writeExt(uint32_t reg, uint16_t value, uint64_t nowMs);

  // Down while reset runs, for the link delay after a control write, a cable
  // change, a sleep-mode or external-loopback change, and during a test
  // mode; then internal loopback links at the forced speed, a loopback plug at
  // the forced speed (or our own best advertised one), a partner (not in
  // external loopback) at the forced speed when it can, or at the highest
  // full-duplex speed both advertise.
  LinkStatus link(uint64_t nowMs) const;
  // The driver's start-up: auto-negotiation again, loopback and test modes
  // ended; advertisement and remote loopback kept.
  void restart(uint64_t nowMs);

  const PhyTestMode& testMode() const { return m_testMode; }
  const PhyWriteLog& writeLog() const { return m_writes; }
  void clearWriteLog() { m_writes.clear(); }

  Cable cable() const { return m_cable; }
  // A changed cable or partner drops the link for the link delay.
  void setCable(Cable cable, uint64_t nowMs) { setCable(cable, m_partnerTop, nowMs); }
  void setCable(Cable cable, LinkRate partnerTop, uint64_t nowMs);
  LinkRate partnerTopRate() const { return m_partnerTop; }
  uint64_t linkDelayMs() const { return m_linkDelayMs; }
  void setLinkDelayMs(uint64_t ms) { m_linkDelayMs = ms; }

  static const char* cableName(Cable cable);
  static bool parseCable(const std::string& text, Cable& cable);

  nlohmann::json toJson() const;
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const PhyModel&) const = default;

private:
  void dropLink(uint64_t nowMs) { m_linkUpAtMs = nowMs + m_linkDelayMs; }
  LinkRate forcedRate() const;
  void writeControl(uint16_t value, uint64_t nowMs);
  void endTestMode();

  std::array<uint16_t, MII_COUNT> m_mii{};
  std::map<uint32_t, uint16_t> m_ext;
  Cable m_cable = Cable::Partner;
  LinkRate m_partnerTop = LinkRate::M1000;
  uint64_t m_linkDelayMs = 200;
  uint64_t m_linkUpAtMs = 0;
  uint64_t m_resetUntilMs = 0;
  PhyTestMode m_testMode;
  PhyWriteLog m_writes;
};

} // namespace qzsim
