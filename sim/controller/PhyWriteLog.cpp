/*
 * Keeps a bounded first-in, first-out log of PHY register writes and moves it to and from a JSON
 * array of "RR=VVVV" hex strings.
 */
#include "PhyWriteLog.h"

#include <cstdio>
#include <string>

#include "JsonFields.h"

namespace qzsim {

void PhyWriteLog::add(uint32_t reg, uint16_t value) {
  // At CAPACITY the oldest write is dropped, so the log holds the last 256.
  if (m_writes.size() == CAPACITY) {
    m_writes.pop_front();
  }
  m_writes.push_back({reg, value});
}

nlohmann::json PhyWriteLog::toJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const PhyWrite& w : m_writes) {
    char text[16];
    // Register 0x1E with value 0x27 prints "1E=0027"; the register is masked to two hex digits.
    std::snprintf(text, sizeof text, "%02X=%04X", w.reg & 0xFF, w.value);
    list.push_back(text);
  }
  return list;
}

bool PhyWriteLog::fromJson(const nlohmann::json& json, std::string& problem) {
  // Loading replaces the log, and a non-array leaves it empty.
  m_writes.clear();
  if (!json.is_array()) {
    return true;
  }
  constexpr jsonf::Range registers = {0, 31};
  constexpr jsonf::Range values = jsonf::rangeOf<uint16_t>();
  for (size_t i = 0; i < json.size(); ++i) {
    const std::string text = json[i].is_string() ? json[i].get<std::string>() : "";
    const size_t equals = text.find('=');
    // Non-string entries and text without '=' are skipped, as are halves that are not numbers.
    if (equals == std::string::npos) {
      continue;
    }
    const nlohmann::json reg = "0x" + text.substr(0, equals);
    const nlohmann::json value = "0x" + text.substr(equals + 1);
    uint64_t regNumber = 0;
    uint64_t valueNumber = 0;
    const jsonf::Fit regFit = jsonf::fit(reg, registers, regNumber);
    const jsonf::Fit valueFit = jsonf::fit(value, values, valueNumber);
    if (regFit == jsonf::Fit::NotANumber || valueFit == jsonf::Fit::NotANumber) {
      continue;
    }
    // An out-of-range half fails the load and keeps the entries read before it. Because add
    // applies CAPACITY, a longer array keeps only its last 256.
    if (regFit == jsonf::Fit::Outside || valueFit == jsonf::Fit::Outside) {
      problem = "[" + std::to_string(i) + "] is " + json[i].dump() + ", out of its range 00=0000 to 1F=FFFF";
      return false;
    }
    add(static_cast<uint32_t>(regNumber), static_cast<uint16_t>(valueNumber));
  }
  return true;
}

}  // namespace qzsim
