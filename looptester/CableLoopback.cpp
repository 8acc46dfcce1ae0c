/*
 * Puts the PHY into and out of cable (external) loopback through the device's register requests,
 * forces a speed and waits for the PHY and MAC links, lists PHY settings that a run left behind,
 * and saves and restores the ASPM bits in PCI configuration space. Extended PHY registers are
 * reached by writing an address and then accessing a data register. The waiting loops poll with
 * short sleeps and check g_interrupted, so an interrupt ends them at their next poll. Failures
 * come back as false, 1 or an empty optional, and are printed through the console helpers at the
 * levels those helpers name.
 */
#include "CableLoopback.h"

#include "ConsoleOutput.h"
#include "KoraDeviceWin.h"
#include "LoopwardenRegisters.h"
#include "ProgramState.h"
#include "qz/win32.h"

#include <utility>

namespace loopwarden {
namespace {

// The prefix of the link-wait messages.
constexpr char SPEED_FUNCTION[] = "configEphyCableLoopbackSpeed";
// What the cleanup puts back in the sleep and loopback registers; the
// preparation writes the same with sleep off and the external loopback on.
constexpr uint32_t EXT_SLEEP_NORMAL = 0xE812;
constexpr uint32_t EXT_LOOPBACK_NORMAL = 0x3A08;

bool usable(KoraDeviceWin* device) { return device != nullptr && device->isDeviceOpen(); }

// Extended register writes through the window, stopping at the first failure.
bool writeExtended(KoraDeviceWin* device, uint32_t reg, uint32_t value) {
  // The data access is skipped when the address write fails.
  return device->ioctlWritePhyReg(PHY_REG_EXT_ADDRESS, reg) && device->ioctlWritePhyReg(PHY_REG_EXT_DATA, value);
}

bool readExtended(KoraDeviceWin* device, uint32_t reg, uint32_t* value) {
  return device->ioctlWritePhyReg(PHY_REG_EXT_ADDRESS, reg) && device->ioctlReadPhyReg(PHY_REG_EXT_DATA, value);
}

// Includes the reset bit; any speed other than 10, 100 or 1000 gives 0, which the caller treats as
// invalid.
uint32_t bmcrForSpeed(long speed) {
  switch (speed) {
  case 10: return PHY_CONTROL_RESET | PHY_CONTROL_FORCED_10M;
  case 100: return PHY_CONTROL_RESET | PHY_CONTROL_FORCED_100M;
  case 1000: return PHY_CONTROL_RESET | PHY_CONTROL_FORCED_1000M;
  default: return 0;
  }
}

// Up to three attempts at forcing the speed; 0 once BMCR reads back the value.
// An interrupt ends the attempts quietly: the run is ending, not failing here.
int forceSpeed(KoraDeviceWin* device, uint32_t value) {
  // A failed write ends the function at once, while a failed read ends only the current attempt;
  // at worst this is three attempts of about 100 ms of polling plus a 1000 ms pause each.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (g_interrupted) {
      return 1;
    }
    if (!device->ioctlWritePhyReg(PHY_REG_CONTROL, value)) {
      printLevel2("WritePhyReg 0x0 failed\n");
      printLine("Error, Set PHY speed failed!\n");
      return 1;
    }
    for (int poll = 0; poll < 10; ++poll) {
      Sleep(10);
      uint32_t read = 0;
      if (!device->ioctlReadPhyReg(PHY_REG_CONTROL, &read)) {
        printLevel2("ReadPhyReg 0x0 failed\n");
        break;
      }
      // Success is the forced value read back with the reset bit gone.
      if (read == (value & ~PHY_CONTROL_RESET)) {
        return 0;
      }
    }
    printLevel2("Error, Set PHY speed failed!, try again...\n");
    Sleep(1000);
  }
  if (g_interrupted) {
    return 1;
  }
  printLine("Error, Set PHY speed failed!\n");
  return 1;
}

void reportLinkTimeout(long speed, uint32_t value, int level) {
  // Printed only at exactly this verbosity level: PHY timeouts at level 1 and MAC timeouts at
  // level 2.
  if (g_verbose == level) {
    printLine("%s, wait for Ethernet phy status linkup timeout, speed %d, val=0x%x.\n", SPEED_FUNCTION,
              static_cast<int>(speed), value);
  }
}

// One link wait: the register that shows the link, through which request,
// and how long it is watched; a timeout is reported at its verbosity level.
struct LinkWait {
  bool (KoraDeviceWin::*read)(uint32_t reg, uint32_t* value);
  uint32_t reg;
  uint32_t linkBit;
  int reads;
  uint32_t pauseMs;
  int reportLevel;
};

// After the first two reads the PHY is polled 500 times at 10 ms, about 5 s, and the MAC 50 times
// at 30 ms, about 1.5 s.
constexpr LinkWait PHY_LINK_WAIT{&KoraDeviceWin::ioctlReadPhyReg, PHY_REG_STATUS, PHY_STATUS_LINK, 500, 10, 1};
constexpr LinkWait MAC_LINK_WAIT{&KoraDeviceWin::ioctlReadGmacReg, GMAC_REG_LINK_STATUS, GMAC_LINK_UP, 50, 30, 2};

// A read that fails while waiting leaves the link unseen: the sub-test cannot
// trust a link it could not read. An interrupt ends the wait at its next poll,
// so that the restore comes within the time a closing console leaves.
bool waitLink(KoraDeviceWin* device, const LinkWait& wait, long speed, uint32_t& status) {
  const auto read = [&] { return (device->*wait.read)(wait.reg, &status); };
  // The first reading is replaced by a second one taken 10 ms later, before any verdict.
  bool ok = read();
  if (ok) {
    Sleep(10);
    ok = read();
  }
  // Stops at the link bit, a failed read, the poll limit or an interrupt; status keeps the last
  // value read, which the caller and the timeout line both use.
  for (int n = 0; ok && (status & wait.linkBit) == 0 && n < wait.reads && !g_interrupted; ++n) {
    Sleep(wait.pauseMs);
    ok = read();
  }
  if (ok && (status & wait.linkBit) != 0) {
    return true;
  }
  // An interrupted wait prints nothing, in the same way as forceSpeed.
  if (!g_interrupted) {
    reportLinkTimeout(speed, status, wait.reportLevel);
  }
  return false;
}

} // namespace

bool prepareCableLoopback(KoraDeviceWin* device) {
  // Sleep is turned off before the external loopback goes on; a false result can leave the first
  // write already done.
  return usable(device) && writeExtended(device, PHY_EXT_SLEEP, EXT_SLEEP_NORMAL & ~PHY_EXT_SLEEP_ON) &&
         writeExtended(device, PHY_EXT_LOOPBACK, EXT_LOOPBACK_NORMAL | PHY_EXT_LOOPBACK_EXTERNAL);
}

bool cleanupCableLoopback(KoraDeviceWin* device) {
  // Each write runs only after the one before it succeeded, and the control register is written
  // last with PHY_CONTROL_NORMAL.
  if (!usable(device) || !writeExtended(device, PHY_EXT_SLEEP, EXT_SLEEP_NORMAL) ||
      !writeExtended(device, PHY_EXT_LOOPBACK, EXT_LOOPBACK_NORMAL) || !device->ioctlWritePhyReg(PHY_REG_CONTROL, PHY_CONTROL_NORMAL)) {
    return false;
  }
  Sleep(10);
  uint32_t control = 0;
  // A control read that fails still returns true; only a reset bit still set after about 100 ms of
  // polling gives false.
  if (!device->ioctlReadPhyReg(PHY_REG_CONTROL, &control)) {
    return true;
  }
  for (int wait = 0; (control & PHY_CONTROL_RESET) != 0 && wait < 10; ++wait) {
    Sleep(10);
    if (!device->ioctlReadPhyReg(PHY_REG_CONTROL, &control)) {
      return true;
    }
  }
  return (control & PHY_CONTROL_RESET) == 0;
}

bool leaveInternalLoopback(KoraDeviceWin* device) {
  if (!usable(device)) {
    return false;
  }
  uint32_t control = 0;
  // Nothing is written when the loopback bit reads clear; a failed read still leads to writing the
  // normal control value.
  if (device->ioctlReadPhyReg(PHY_REG_CONTROL, &control) && (control & PHY_CONTROL_LOOPBACK) == 0) {
    return true;
  }
  return device->ioctlWritePhyReg(PHY_REG_CONTROL, PHY_CONTROL_NORMAL);
}

std::vector<std::string> phyLeftovers(KoraDeviceWin* device, bool cableSettings) {
  uint32_t loopback = 0;
  // These starting values count as nothing left, so with cableSettings false the two
  // extended-register entries never appear.
  uint32_t sleep = PHY_EXT_SLEEP_ON;
  uint32_t control = 0;
  if (!usable(device) ||
      (cableSettings && !(readExtended(device, PHY_EXT_LOOPBACK, &loopback) &&
                          readExtended(device, PHY_EXT_SLEEP, &sleep))) ||
      !device->ioctlReadPhyReg(PHY_REG_CONTROL, &control)) {
    // Any failed read gives this single entry instead of a partial list.
    return {"PHY settings that cannot be read"};
  }
  std::vector<std::string> names;
  const std::pair<bool, const char*> settings[] = {
      {(loopback & PHY_EXT_LOOPBACK_EXTERNAL) != 0, "external loopback on"},
      {(sleep & PHY_EXT_SLEEP_ON) == 0, "PHY sleep off"},
      {(control & PHY_CONTROL_LOOPBACK) != 0, "internal loopback on"},
      {(control & PHY_CONTROL_AUTONEG) == 0, "auto-negotiation off"},
      {(control & PHY_CONTROL_RESET) != 0, "the PHY in reset"},
  };
  // Names come in table order; an empty result means nothing was left.
  for (const auto& [left, name] : settings) {
    if (left) {
      names.emplace_back(name);
    }
  }
  return names;
}

int configEphyCableLoopbackSpeed(KoraDeviceWin* device, long speed) {
  const uint32_t value = bmcrForSpeed(speed);
  if (!usable(device) || value == 0) {
    return 1;
  }
  if (forceSpeed(device, value) != 0) {
    return 1;
  }
  uint32_t phyStatus = 0;
  if (!waitLink(device, PHY_LINK_WAIT, speed, phyStatus)) {
    return 1;
  }
  uint32_t status = 0;
  if (!waitLink(device, MAC_LINK_WAIT, speed, status)) {
    return 1;
  }
  // The MAC's status code is converted to Mbps. Example: asked for 100, but the MAC reports 1000,
  // so the warning prints and 1 is returned.
  const long linked = static_cast<long>(gmacSpeedMbps(gmacSpeedCode(status)));
  if (linked != speed) {
    // Frames at another speed than the one asked for prove nothing about it.
    printLevel2("%s, Warning MAC status is LINKUP, but NOT match phy speed of %d, mac=%d, val=0x%x.\n", SPEED_FUNCTION,
                static_cast<int>(speed), static_cast<int>(linked), status);
    return 1;
  }
  return 0;
}

std::optional<uint32_t> get_current_aspm_cfg_reg(KoraDeviceWin* device) {
  uint32_t value = 0;
  if (device == nullptr || !device->ioctlReadPciCfg(PCI_CFG_ASPM, &value)) {
    printYellowLevel2("get_current_aspm_cfg_reg failed!\n");
    return std::nullopt;
  }
  // Only the ASPM bits are returned; the register's other bits are masked off.
  return value & ASPM_BITS;
}

std::optional<uint32_t> disable_aspm(KoraDeviceWin* device) {
  uint32_t value = 0;
  if (device == nullptr || !device->ioctlReadPciCfg(PCI_CFG_ASPM, &value)) {
    printYellowLevel2("disable_aspm failed!\n");
    return std::nullopt;
  }
  // The bits found before clearing are returned even if the clear fails, so the caller can restore
  // them; when none are set, nothing is written.
  const uint32_t found = value & ASPM_BITS;
  if (found != 0 &&
      !(device->ioctlWritePciCfg(PCI_CFG_ASPM, value & ~ASPM_BITS) && device->ioctlReadPciCfg(PCI_CFG_ASPM, &value))) {
    printYellowLevel2("disable_aspm failed!\n");
  }
  return found;
}

bool write_back_aspm_cfg_reg(KoraDeviceWin* device, uint32_t savedBits) {
  uint32_t value = 0;
  // A read-modify-write that changes only the ASPM bits; success needs the ASPM bits read back
  // afterwards to equal savedBits.
  const bool ok = device != nullptr && device->ioctlReadPciCfg(PCI_CFG_ASPM, &value) &&
                  device->ioctlWritePciCfg(PCI_CFG_ASPM, (value & ~ASPM_BITS) | savedBits) &&
                  device->ioctlReadPciCfg(PCI_CFG_ASPM, &value);
  if (!ok) {
    printYellowLevel2("write_back_aspm_cfg_reg failed!\n");
  }
  return ok && (value & ASPM_BITS) == savedBits;
}

} // namespace loopwarden
