// One entry of the device list as the SetupAPI stand-in hands it out: the
// controllers' entries come from their state, the ordinary devices from
// devices.json in the state root.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qzsim {

struct DeviceEntry {
  std::wstring instanceId;
  std::wstring enumerator = L"PCI";
  std::vector<std::wstring> hardwareIds;
  std::wstring description;
  std::optional<std::wstring> friendlyName;  // absent for some devices
  std::wstring location;
  std::wstring driverVersion;
  std::wstring className = L"Net";
  int position = 0;       // order in the device list
  uint32_t problemCode = 0;
  bool enabled = true;
  int controller = -1;    // the controller behind the entry, -1 for an ordinary device
  int linkIndex = -1;     // the device link that serves it, -1 for none

  nlohmann::json toJson() const;
  // Fields missing from json keep their values in entry. False, with problem
  // naming the field, for a number out of its range.
  static bool fromJson(const nlohmann::json& json, DeviceEntry& entry, std::string& problem);
  bool operator==(const DeviceEntry&) const = default;
};

} // namespace qzsim
