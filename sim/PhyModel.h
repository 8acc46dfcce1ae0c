// The integrated PHY: MII registers 0-31 and the extended registers behind the
// 0x1E (number) / 0x1F (data) window, with a link that follows the cable, the
// control register and the clock of the model.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "LinkStatus.h"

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

  LinkStatus link(uint64_t nowMs) const;
  // The driver's start-up: auto-negotiation again, loopback and test modes ended.
  void restart(uint64_t nowMs);

  Cable cable() const { return m_cable; }
  void setCable(Cable cable, uint64_t nowMs);
  LinkRate partnerTopRate() const { return m_partnerTop; }
  void setPartnerTopRate(LinkRate rate) { m_partnerTop = rate; }
  uint64_t linkDelayMs() const { return m_linkDelayMs; }
  void setLinkDelayMs(uint64_t ms) { m_linkDelayMs = ms; }

  static const char* cableName(Cable cable);
  static bool parseCable(const std::string& text, Cable& cable);

  nlohmann::json toJson() const;
  void fromJson(const nlohmann::json& json);

private:
  void dropLink(uint64_t nowMs) { m_linkUpAtMs = nowMs + m_linkDelayMs; }
  LinkRate forcedRate() const;

  std::array<uint16_t, MII_COUNT> m_mii{};
  std::map<uint32_t, uint16_t> m_ext;
  Cable m_cable = Cable::Partner;
  LinkRate m_partnerTop = LinkRate::M1000;
  uint64_t m_linkDelayMs = 200;
  uint64_t m_linkUpAtMs = 0;
  uint64_t m_resetUntilMs = 0;
};

} // namespace qzsim
