// Failures on demand for tests: a control code (optionally only at a given
// address/offset or patch-item index, optionally only on the Nth matching call),
// or another kind of event ("disable", "enable", ...) named by whoever checks it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qzsim {

struct Fault {
  std::string kind = "request";
  uint32_t code = 0;                // request faults only
  std::optional<uint32_t> address;  // the record's address word: register, offset
  std::optional<uint32_t> index;    // payload byte 0: patch-item index
  uint32_t nth = 0;                 // 0: every matching call; N: only the Nth
  uint32_t calls = 0;               // matching calls seen so far

  std::string describe() const;
  bool operator==(const Fault&) const = default;
};

class FaultInjector {
public:
  // Counts the call against every matching fault; true when one of them fires.
  bool shouldFailRequest(uint32_t code, uint32_t address, uint8_t index);
  bool shouldFail(const std::string& kind);

  void add(const Fault& fault) { m_faults.push_back(fault); }
  void clear() { m_faults.clear(); }
  const std::vector<Fault>& faults() const { return m_faults; }

  nlohmann::json toJson() const;
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const FaultInjector&) const = default;

private:
  static bool fires(Fault& fault);
  bool readFault(const nlohmann::json& item, std::string& problem);
  std::vector<Fault> m_faults;
};

} // namespace qzsim
