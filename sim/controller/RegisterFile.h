// A sparse file of 32-bit registers: unwritten registers read as their reset
// value (0 unless given). Stored as {"0x1004": "0x00000017", ...}.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace qzsim {

class RegisterFile {
public:
  RegisterFile() = default;
  explicit RegisterFile(std::map<uint32_t, uint32_t> resetValues) : m_values(std::move(resetValues)) {}

  uint32_t read(uint32_t reg) const;
  void write(uint32_t reg, uint32_t value) { m_values[reg] = value; }
  const std::map<uint32_t, uint32_t>& values() const { return m_values; }

  nlohmann::json toJson(int digits = 8) const;
  // Entries of the file replace those present; entries that are not
  // numbers are skipped. False, with problem naming the entry, for a register
  // or value beyond 32 bits.
  bool mergeJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const RegisterFile&) const = default;

private:
  std::map<uint32_t, uint32_t> m_values;
};

} // namespace qzsim
