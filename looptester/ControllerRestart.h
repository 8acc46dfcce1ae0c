// Counting the maker's controllers and restarting the one under test.
#pragma once
#include <string>

namespace loopwarden {

class KoraDeviceWin;

// Present PCI devices whose description names the maker; -1 without a device list.
int get_nic_count();

// Whether the device list finds the controller disabled; its location text
// when it does (empty when the list gives none).
bool controller_disabled(std::wstring& location);

// Enables the controller and gives its driver the time to start: 0, or the
// device list's error.
int enable_controller();

// Drops *device, disables and enables the controller, and opens a new device
// object into *device: 0 when its link is open, -1 when it is not; the
// controller-finding error (and *device null) when no controller was found.
int try_to_restart_test(KoraDeviceWin** device);

} // namespace loopwarden
