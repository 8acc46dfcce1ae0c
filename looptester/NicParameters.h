// The driver parameter layer: one control entry shaped like a NIC driver's,
// reaching register access and named parameters.
#pragma once
#include <cstdint>

#include "LoopwardenTypes.h"

namespace loopwarden {

class KoraDeviceWin;

constexpr uint32_t NIC_CTRL_MAC_REG = 0x20;
constexpr uint32_t NIC_CTRL_PCI_CFG = 0x80;
constexpr uint32_t NIC_CTRL_PHY_REG = 0x100;
constexpr uint32_t NIC_CTRL_SET_PARAM = 0x1000;
constexpr uint32_t NIC_CTRL_GET_PARAM = 0x4000;

#pragma pack(push, 4)
struct NicRegisterRecord {
  uint8_t read;  // non-zero: read into value
  uint16_t reg;
  uint32_t value;
};
#pragma pack(pop)
static_assert(sizeof(NicRegisterRecord) == 8);
// The size callers pass for a register record, as the driver's interface fixes it.
constexpr int NIC_REGISTER_RECORD_SIZE = 12;

struct NicSetParamRecord {
  const char* name;
  uint32_t value;
};
constexpr int NIC_SET_PARAM_RECORD_SIZE = 16;

int NicCtrl(KoraDeviceWin& device, HwParameters* record, uint32_t CtrlCode, void* data, int size, void* out,
            int outSize);
int NicGetParam(KoraDeviceWin& device, HwParameters* record, const char* name, void* out, int* outSize);
void NicSetParam(HwParameters* record, const NicSetParamRecord& parameter);

} // namespace loopwarden
