/*
 * Gives PhyTestMode its text forms: short kind names for JSON and a longer description with the
 * mode number for people. It also saves and loads the kind, mode, saved extended 0x0A and 100 Mb/s
 * arming flag as JSON.
 */
#include "PhyTestMode.h"

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

namespace {
const char* kindName(PhyTestMode::Kind kind) {
  switch (kind) {
  case PhyTestMode::Kind::Signal10M: return "10M";
  case PhyTestMode::Kind::Test100M: return "100M";
  case PhyTestMode::Kind::Test1000M: return "1000M";
  // None and any value outside the enumerators both fall through to "none".
  case PhyTestMode::Kind::None: break;
  }
  return "none";
}
} // namespace

std::string PhyTestMode::describe() const {
  switch (m_kind) {
  case Kind::Signal10M: return "10M signal " + std::to_string(m_mode);
  case Kind::Test100M: return "100M";
  case Kind::Test1000M: return "1000M mode " + std::to_string(m_mode);
  case Kind::None: break;
  }
  return "none";
}

nlohmann::json PhyTestMode::toJson() const {
  return {{"kind", kindName(m_kind)},
          {"mode", m_mode},
          {"savedExt0A", hex(m_savedExt0A, 4)},
          {"armed100M", m_armed100M}};
}

bool PhyTestMode::fromJson(const nlohmann::json& json, std::string& problem) {
  const std::string kind = jsonf::text(json, "kind", kindName(m_kind));
  // Any kind text that matches none of the three names, "none" included, loads as None.
  m_kind = Kind::None;
  for (Kind k : {Kind::Signal10M, Kind::Test100M, Kind::Test1000M}) {
    if (kind == kindName(k)) {
      m_kind = k;
    }
  }
  m_armed100M = jsonf::flag(json, "armed100M", m_armed100M);
  return jsonf::number(json, "mode", m_mode, problem) && jsonf::number(json, "savedExt0A", m_savedExt0A, problem);
}

} // namespace qzsim
