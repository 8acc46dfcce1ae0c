/*
 * Carries out the driver-parameter layer and the KoraDeviceWin setup steps around a loopback test.
 * NicCtrl takes a control code and sends it either to GMAC, PCI-configuration or PHY register
 * access through the device's ioctls, or to named parameter reads and writes on an HwParameters
 * record. handleHwParameters reads the MAC address, fills that record and hands it to the device.
 * It then pulls five named parameters through NicCtrl into the AppAdapter context and sets the
 * test defaults. diagStart prepares the record for a diagnostic mode. initPhyTestParas, in cable
 * loopback mode, puts the PHY into loopback and waits for link before setting GMAC bits.
 */
#include "NicParameters.h"

#include <cstring>

#include "ConsoleOutput.h"
#include "KoraDeviceWin.h"
#include "LoopwardenRegisters.h"
#include "ProgramState.h"

namespace loopwarden {
namespace {

constexpr uint8_t SOURCE_MAC[6] = {0x02, 0x3C, 0xA9, 0x61, 0xD4, 0xE8};

// The ioctl results are ignored here and 0 is returned every time, while the PCI and PHY paths
// below report a failed ioctl as 1.
int accessGmacReg(KoraDeviceWin& device, NicRegisterRecord& reg) {
  if (reg.read != 0) {
    device.ioctlReadGmacReg(reg.reg, &reg.value);
  } else {
    device.ioctlWriteGmacReg(reg.reg, reg.value);
  }
  return 0;
}

int accessPciCfg(KoraDeviceWin& device, NicRegisterRecord& reg) {
  const bool ok = reg.read != 0 ? device.ioctlReadPciCfg(reg.reg, &reg.value) : device.ioctlWritePciCfg(reg.reg, reg.value);
  return ok ? 0 : 1;
}

int accessPhyReg(KoraDeviceWin& device, NicRegisterRecord& reg) {
  const bool ok = reg.read != 0 ? device.ioctlReadPhyReg(reg.reg, &reg.value) : device.ioctlWritePhyReg(reg.reg, reg.value);
  return ok ? 0 : 1;
}

// Copies a fixed-size parameter out when the caller's size matches.
int copyParameter(const void* value, int valueSize, void* out, int* outSize) {
  if (*outSize != valueSize) {
    printYellow("Parameter error in NicGetParam()");
    return 1;
  }
  std::memcpy(out, value, static_cast<size_t>(valueSize));
  return 0;
}

// Maps a requested link capability to the link code for the current mode. For example, mode 2 with
// value 16 gives 0x10, which is LINK_CODE_PHY_LOOPBACK_1000. Mode 0 with 16 gives 0x70 and with
// any other value 0x80. Modes above 2 keep the current code.
uint8_t linkCodeFor(uint16_t mode, uint8_t value, uint8_t current) {
  switch (mode) {
  case 0:
    return value == 16 ? 0x70 : 0x80;
  case 1:
    return value == 2 ? 4 : value == 16 ? 1 : 2;
  case 2:
    return value == 2 ? 0x40 : value == 16 ? 0x10 : 0x20;
  default:
    return current;
  }
}

// The dword at offset 0x08 has the PCI revision ID in its low byte, so callers keep only that byte
// through the uint8_t cast. A failed read yields revision 0.
uint32_t readPciRevisionDword(KoraDeviceWin& device) {
  uint32_t value = 0;
  if (!device.ioctlReadPciCfg(PCI_CFG_REVISION, &value)) {
    value = 0;
  }
  return value;
}

// Read, set bits, write back; nothing is written when the read fails.
void setGmacBits(KoraDeviceWin& device, uint32_t reg, uint32_t bits) {
  uint32_t value = 0;
  if (device.ioctlReadGmacReg(reg, &value)) {
    device.ioctlWriteGmacReg(reg, value | bits);
  }
}

} // namespace

// Looks the parameter up by exact name. An unknown name returns 0 without touching out. MTU,
// RxRingSize and RxBufBlockSize are fixed constants, not values read from the device.
int NicGetParam(KoraDeviceWin& device, HwParameters* record, const char* name, void* out, int* outSize) {
  if (std::strcmp(name, "MacAddr") == 0) {
    // A wrong size for MacAddr is treated as a size query: the needed size goes back through
    // outSize and the call still returns 0.
    if (*outSize != 6) {
      *outSize = 6;
      return 0;
    }
    // The MAC is read into the record first and then copied out. The ioctl's result is not
    // checked.
    device.ioctlReadMacAddr(record->macAddress, 6);
    std::memcpy(out, record->macAddress, 6);
    return 0;
  }
  if (std::strcmp(name, "VlanStrip") == 0) {
    return copyParameter(&record->VlanStrip, 1, out, outSize);
  }
  if (std::strcmp(name, "MTU") == 0) {
    const uint16_t mtu = 1506;
    return copyParameter(&mtu, 2, out, outSize);
  }
  if (std::strcmp(name, "LldpChkAddr") == 0) {
    return copyParameter(&record->LldpChkAddr, 1, out, outSize);
  }
  if (std::strcmp(name, "RxRingSize") == 0) {
    const uint16_t size = 256;
    return copyParameter(&size, 2, out, outSize);
  }
  if (std::strcmp(name, "RxBufBlockSize") == 0) {
    const uint16_t size = 1644;
    return copyParameter(&size, 2, out, outSize);
  }
  return 0;
}

// The name strings are compared exactly. A LinkCap change recomputes linkCode from record->mode,
// so the mode must already be set (diagStart and handleHwParameters set it).
void NicSetParam(HwParameters* record, const NicSetParamRecord& parameter) {
  if (std::strcmp(parameter.name, "RssEnable") == 0) {
    record->RssEnable = parameter.value != 0 ? 1 : 0;
  } else if (std::strcmp(parameter.name, "RssType") == 0) {
    record->RssType = static_cast<uint8_t>(parameter.value);
  } else if (std::strcmp(parameter.name, "LinkCap") == 0) {
    record->LinkCap = static_cast<uint8_t>(parameter.value);
    record->linkCode = linkCodeFor(record->mode, record->LinkCap, record->linkCode);
  } else {
    printYellow("Don't know the parameter name.\n");
  }
}

// Returns 0 on success and 1 on a size or access failure. An unknown code is only printed and
// still returns 0. The PHY and get-parameter paths do not check size.
int NicCtrl(KoraDeviceWin& device, HwParameters* record, uint32_t CtrlCode, void* data, int size, void* out,
            int outSize) {
  switch (CtrlCode) {
  case NIC_CTRL_MAC_REG:
    if (size != NIC_REGISTER_RECORD_SIZE) {
      printYellow("Input parameter error!\n");
      return 1;
    }
    return accessGmacReg(device, *static_cast<NicRegisterRecord*>(data));
  case NIC_CTRL_PCI_CFG:
    if (size != NIC_REGISTER_RECORD_SIZE) {
      printYellow("Input parameter error\n");
      return 1;
    }
    return accessPciCfg(device, *static_cast<NicRegisterRecord*>(data));
  case NIC_CTRL_PHY_REG:
    return accessPhyReg(device, *static_cast<NicRegisterRecord*>(data));
  case NIC_CTRL_SET_PARAM:
    if (size != NIC_SET_PARAM_RECORD_SIZE) {
      return 1;
    }
    NicSetParam(record, *static_cast<NicSetParamRecord*>(data));
    return 0;
  case NIC_CTRL_GET_PARAM: {
    // The parameter layer may correct its own copy of the size; the caller's stays.
    int size = outSize;
    return NicGetParam(device, record, static_cast<const char*>(data), out, &size);
  }
  default:
    printYellow("error CtrlCode %x, please check it.\n ", CtrlCode);
    return 0;
  }
}

// In plain mode, this fills the record and returns without starting diagnostics. Other modes call
// ioctlDiagStart; PHY-loopback mode first presets the 1000 Mb/s loopback link code. It returns
// null only when that start fails.
HwParameters* KoraDeviceWin::diagStart(uint16_t deviceId, uint16_t mode) {
  HwParameters& record = hwParameters();
  record.pciRevision = static_cast<uint8_t>(readPciRevisionDword(*this));
  record.mode = mode;
  record.deviceId = deviceId;
  if (mode == HW_MODE_PLAIN) {
    return &record;
  }
  if (mode == HW_MODE_PHY_LOOPBACK) {
    record.linkCode = LINK_CODE_PHY_LOOPBACK_1000;
  }
  if (!ioctlDiagStart(0)) {
    printYellow("Diag Start Failed.\n");
    return nullptr;
  }
  return &record;
}

// The read into destinationMac only checks that the device answers, because the bytes are then
// replaced with the all-ones broadcast address. The fixed source address is used only when the
// context has none.
int KoraDeviceWin::getMacAddr(AppAdapter* context) {
  if (!ioctlReadMacAddr(context->destinationMac, 6)) {
    printYellow("Get Mac addr fail\n");
    return 1;
  }
  static constexpr uint8_t zero[6] = {};
  if (std::memcmp(context->sourceMac, zero, 6) == 0) {
    std::memcpy(context->sourceMac, SOURCE_MAC, 6);
  }
  std::memset(context->destinationMac, 0xFF, 6);
  return 0;
}

// Returns true on failure and false on success. The record is reset to plain mode and handed to
// the device before the parameter fetch reads from it.
bool KoraDeviceWin::handleHwParameters(AppAdapter* context) {
  if (getMacAddr(context) != 0) {
    printYellow("Failed to get MAC address.\n");
    return true;
  }
  HwParameters& record = hwParameters();
  const uint32_t revision = readPciRevisionDword(*this);
  record.mode = HW_MODE_PLAIN;
  record.deviceId = context->deviceId;
  record.pciRevision = static_cast<uint8_t>(revision);
  setParameterPointer(&record);

  struct Wanted {
    const char* name;
    void* target;
    int size;
  };
  const Wanted wanted[] = {
      {"VlanStrip", &context->vlanStrip, 1},
      {"MTU", &context->mtu, 2},
      {"LldpChkAddr", &context->lldpCheckAddress, 1},
      {"RxRingSize", &context->receiveRingSize, 2},
      {"RxBufBlockSize", &context->receiveBufferBlockSize, 2},
  };
  // Each target's size matches what NicGetParam expects for that name, so copyParameter succeeds.
  // The size passed (the name's length with its terminator) is not checked on the get path.
  for (const Wanted& parameter : wanted) {
    const int nameSize = static_cast<int>(std::strlen(parameter.name) + 1);
    if (NicCtrl(*this, &record, NIC_CTRL_GET_PARAM, const_cast<char*>(parameter.name), nameSize, parameter.target,
                parameter.size) != 0) {
      printYellow("Failed to get some HW parameters.\n");
      return true;
    }
  }
  // An odd device ID gives 26 and an even one 10.
  context->featureByte = (context->deviceId & 1) != 0 ? 26 : 10;
  context->receiveQueueBase = 0;
  context->optionCapabilityMask = 0xFF;
  context->noIpOptions = 1;
  // A loop count of 0 means "use the default of 200". A non-zero count set earlier is kept.
  if (context->LoopCount == 0) {
    context->LoopCount = 200;
  }
  return false;
}

// Other link codes need no PHY change: it waits 10 ms and reports success. A failed loopback write
// is only printed, and the waits still follow. The PHY gets 1.5 s (15 × 100 ms) to settle. Then
// the link bit is polled up to 100 times at 50 ms, about 5 s. Without link it returns false.
bool KoraDeviceWin::configPhyLoopback(uint8_t linkCode) {
  if (linkCode != LINK_CODE_PHY_LOOPBACK_1000) {
    Sleep(10);
    return true;
  }
  if (!ioctlWritePhyReg(PHY_REG_CONTROL, PHY_CONTROL_LOOPBACK_1000)) {
    printYellow("Config phy loopbakc failed !\n");
  }
  // An interrupt ends either wait at its next poll, so that the restore comes
  // within the time a closing console leaves; the run is ending, not failing here.
  for (int i = 0; i < 15; ++i) {
    if (g_interrupted) {
      return false;
    }
    Sleep(100);
  }
  uint32_t status = 0;
  for (int i = 0; i < 100; ++i) {
    if (g_interrupted) {
      return false;
    }
    Sleep(50);
    if (ioctlReadPhyReg(PHY_REG_STATUS, &status) && (status & PHY_STATUS_LINK) != 0) {
      Sleep(10);
      return true;
    }
  }
  printLine("PHY-Status=%X\n", status);
  printLine("Warning: check your External-Loopback-Connector !!\n");
  return false;
}

// The PHY loopback step runs only in cable loopback mode. A failure there stops before any GMAC
// bit is set. Mode 1 additionally sets bits in GMAC register 0.
int KoraDeviceWin::initPhyTestParas(HwParameters* record) {
  if (g_cableLoopbackMode != 0 && !configPhyLoopback(record->linkCode)) {
    printYellow("initPhyTestParas fail \n");
    return 1;
  }
  setGmacBits(*this, GMAC_REG_8, GMAC_REG_8_BIT0);
  if (record->mode == 1) {
    setGmacBits(*this, GMAC_REG_0, 0x08001000);
  }
  record->phyTestFlag = 1;
  Sleep(10);
  return 0;
}

} // namespace loopwarden
