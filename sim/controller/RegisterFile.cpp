#include "RegisterFile.h"

#include "SimText.h"

namespace qzsim {

uint32_t RegisterFile::read(uint32_t reg) const {
  const auto it = m_values.find(reg);
  return it == m_values.end() ? 0 : it->second;
}

nlohmann::json RegisterFile::toJson(int digits) const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [reg, value] : m_values) {
    json[hex(reg, 4)] = hex(value, digits);
  }
  return json;
}

void RegisterFile::mergeJson(const nlohmann::json& json) {
  if (!json.is_object()) {
    return;
  }
  for (const auto& [key, item] : json.items()) {
    uint64_t reg = 0;
    uint64_t value = 0;
    const bool valueOk = item.is_string() ? parseNumber(item.get<std::string>(), value)
                                          : (item.is_number_unsigned() ? (value = item.get<uint64_t>(), true) : false);
    if (parseNumber(key, reg) && reg <= 0xFFFFFFFFu && valueOk && value <= 0xFFFFFFFFu) {
      m_values[static_cast<uint32_t>(reg)] = static_cast<uint32_t>(value);
    }
  }
}

} // namespace qzsim
