/*
 * Maps a command-line word to a fixed TestMode record by whole-word match against a small table.
 * It then turns a mode and a sub-test index into the speed, whether the cable preparation runs,
 * and the test selector. Only the test kind consults the device, reading the link status register
 * on each call.
 */
#include "TestMode.h"

#include "KoraDeviceWin.h"
#include "LoopwardenRegisters.h"
#include "LoopwardenTypes.h"

namespace loopwarden {
namespace {

struct ModeWord {
  const wchar_t* wide;
  TestMode mode;
};

constexpr ModeWord MODES[] = {
    {L"auto", {ModeKind::Auto, 0, "auto"}},     {L"1000", {ModeKind::Fixed, 1000, "1000"}},
    {L"100", {ModeKind::Fixed, 100, "100"}},    {L"10", {ModeKind::Fixed, 10, "10"}},
    {L"test", {ModeKind::Test, 0, "test"}},     {L"phy", {ModeKind::Phy, 1000, "phy"}},
};

// Indexed by sub-test number, so auto runs 1000, then 100, then 10; its index must be 0 to 2.
constexpr int AUTO_SPEEDS[] = {1000, 100, 10};

// "test" takes whatever speed the link runs at now; 1000 without a link.
int linkSpeed(KoraDeviceWin* device) {
  uint32_t status = 0;
  if (device != nullptr && device->ioctlReadGmacReg(GMAC_REG_LINK_STATUS, &status) && (status & GMAC_LINK_UP) != 0) {
    const uint32_t mbps = gmacSpeedMbps(gmacSpeedCode(status));
    // Any other reported speed, such as 2500, is run as 1000.
    return mbps == 10 || mbps == 100 ? static_cast<int>(mbps) : 1000;
  }
  return 1000;
}

} // namespace

std::optional<TestMode> parseTestMode(const std::wstring& word) {
  for (const ModeWord& known : MODES) {
    if (word == known.wide) {
      return known.mode;
    }
  }
  return std::nullopt;
}

SubTest subTestFor(const TestMode& mode, int index, KoraDeviceWin* device) {
  switch (mode.kind) {
  case ModeKind::Auto: return {AUTO_SPEEDS[index], true, DIAG_TEST_TXRX};
  case ModeKind::Fixed: return {mode.speed, true, DIAG_TEST_TXRX};
  case ModeKind::Test: return {linkSpeed(device), false, DIAG_TEST_TXRX};
  default: return {mode.speed, false, DIAG_TEST_PHY_LOOPBACK};
  }
}

} // namespace loopwarden
