// The device-list side of the virtual machine beyond what SimApi lists:
// live problem codes, enabling and disabling any entry, and ordinary devices
// added for tests and people (a machine with hundreds of devices, IDs that
// look like the controller's, devices without a friendly name).
#pragma once
#include <cstdint>
#include <vector>

#include "DeviceEntry.h"
#include "SimApi.h"

namespace qzsim {

constexpr uint32_t PROBLEM_CODE_DISABLED = 22;

class DeviceList {
public:
  // The entry's problem code now (22 when disabled); NotFound when it is gone.
  static SimStatus problemCode(const DeviceEntry& entry, uint32_t& code);
  // Controllers go through their driver (enabling one starts it again);
  // ordinary devices only change their problem code.
  static SimStatus setEnabled(const DeviceEntry& entry, bool enabled);
  // Ordinary devices placed before every entry (atFront) or after all of them,
  // in the given order; controller numbers in the entries are ignored.
  static SimStatus addOrdinaryDevices(std::vector<DeviceEntry> devices, bool atFront);
};

} // namespace qzsim
