#include "PhyWriteLog.h"

#include <cstdio>
#include <string>

namespace qzsim {

void PhyWriteLog::add(uint32_t reg, uint16_t value) {
  if (m_writes.size() == CAPACITY) {
    m_writes.pop_front();
  }
  m_writes.push_back({reg, value});
}

nlohmann::json PhyWriteLog::toJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const PhyWrite& w : m_writes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X=%04X", w.reg & 0xFF, w.value);
    list.push_back(text);
  }
  return list;
}

void PhyWriteLog::fromJson(const nlohmann::json& json) {
  m_writes.clear();
  if (!json.is_array()) {
    return;
  }
  for (const auto& item : json) {
    if (!item.is_string()) {
      continue;
    }
    unsigned reg = 0;
    unsigned value = 0;
    if (std::sscanf(item.get<std::string>().c_str(), "%x=%x", &reg, &value) == 2 && reg < 32 && value <= 0xFFFF) {
      add(reg, static_cast<uint16_t>(value));
    }
  }
}

}  // namespace qzsim
