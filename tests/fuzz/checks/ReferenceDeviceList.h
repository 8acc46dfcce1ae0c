// A plain reading of the virtual controller's devices.json, written apart
// from the store's decoder: the file is a JSON object (no key twice in any
// object) whose "devices" is an array; each object in it gives an entry,
// every field optional. A text field is a JSON string, "hardwareIds" an
// array whose strings are the IDs, "enabled" a JSON boolean; anything else
// leaves the field as a new entry has it. "position" (0 to 2^31-1) and
// "problemCode" (0 to 2^32-1) are whole JSON numbers or texts of decimal or
// "0x" digits; a fraction, a minus sign or a number beyond the range makes
// the whole list invalid, a text of another shape is no number at all.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzfuzz {

struct ReferenceDevice {
  std::wstring instanceId;
  std::wstring enumerator = L"PCI";
  std::vector<std::wstring> hardwareIds;
  std::wstring description;
  std::optional<std::wstring> friendlyName;
  std::wstring location;
  std::wstring driverVersion;
  std::wstring className = L"Net";
  int64_t position = 0;
  uint32_t problemCode = 0;
  bool enabled = true;
};

// The entries, or nothing when the list is not valid (why in problem).
std::optional<std::vector<ReferenceDevice>> referenceDeviceList(std::string_view text, std::string& problem);

} // namespace qzfuzz
