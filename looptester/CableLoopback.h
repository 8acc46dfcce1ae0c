// The PHY and PCI Express settings around the cable loopback sub-tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loopwarden {

class KoraDeviceWin;

// Extended PHY settings for a loopback plug; true when every write succeeded.
bool prepareCableLoopback(KoraDeviceWin* device);
// Back to auto-negotiation after the test; true when the PHY came out of reset.
bool cleanupCableLoopback(KoraDeviceWin* device);
// Out of the PHY's internal loopback, back to auto-negotiation, unless the
// PHY reads as out of it already; true when it is out.
bool leaveInternalLoopback(KoraDeviceWin* device);
// What the PHY still holds of a test's settings, read back: the names of
// those not back to normal, empty when all are. The cable preparation's
// extended settings are read only with cableSettings.
std::vector<std::string> phyLeftovers(KoraDeviceWin* device, bool cableSettings);

// Forces the PHY to the speed and waits for the links: 0 when they came up at
// that speed, 1 otherwise.
int configEphyCableLoopbackSpeed(KoraDeviceWin* device, long speed);

// ASPM control bits 1:0 of PCI configuration dword 0x80; none when they
// could not be read.
std::optional<uint32_t> get_current_aspm_cfg_reg(KoraDeviceWin* device);
// Clears the ASPM bits; the bits it found there, or none when it could not
// read them (and then wrote nothing).
std::optional<uint32_t> disable_aspm(KoraDeviceWin* device);
// True when the saved bits are back in the dword.
bool write_back_aspm_cfg_reg(KoraDeviceWin* device, uint32_t savedBits);

} // namespace loopwarden
