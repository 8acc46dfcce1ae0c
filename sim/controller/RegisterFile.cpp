/*
 * Implements the sparse register file's reads and JSON form. The map holds only registers that
 * were written, merged or given as reset values, and read returns 0 for any other.
 */
#include "RegisterFile.h"

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

uint32_t RegisterFile::read(uint32_t reg) const {
  const auto it = m_values.find(reg);
  return it == m_values.end() ? 0 : it->second;
}

nlohmann::json RegisterFile::toJson(int digits) const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [reg, value] : m_values) {
    // Keys are formatted with 4 digits and values with digits, which is 8 unless the caller asks
    // otherwise.
    json[hex(reg, 4)] = hex(value, digits);
  }
  return json;
}

bool RegisterFile::mergeJson(const nlohmann::json& json, std::string& problem) {
  if (!json.is_object()) {
    return true;
  }
  constexpr jsonf::Range range = jsonf::rangeOf<uint32_t>();
  // Both key and value must fit in 32 bits; a non-numeric key or value skips the entry.
  for (const auto& [key, item] : json.items()) {
    uint64_t reg = 0;
    uint64_t value = 0;
    const jsonf::Fit regFit = jsonf::fit(key, range, reg);
    const jsonf::Fit valueFit = jsonf::fit(item, range, value);
    // A failure returns at once and leaves entries merged before it in place.
    if (regFit == jsonf::Fit::Outside) {
      problem = jsonf::outside(key + " (the register)", key, range);
      return false;
    }
    if (regFit == jsonf::Fit::Inside && valueFit == jsonf::Fit::Outside) {
      problem = jsonf::outside(key, item, range);
      return false;
    }
    if (regFit == jsonf::Fit::Inside && valueFit == jsonf::Fit::Inside) {
      m_values[static_cast<uint32_t>(reg)] = static_cast<uint32_t>(value);
    }
  }
  return true;
}

} // namespace qzsim
