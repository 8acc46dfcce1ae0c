#include "DriverStartup.h"

#include "LedSimulationReading.h"

namespace qzsim {

namespace {

std::array<uint32_t, EfuseModel::LED_VALUES> ledValuesAtStart(const ControllerState& state, const SimRoot& root,
                                                              bool driversFolderThere) {
  // Each value: the simulation file's, else the block in force, else the default.
  std::array<uint32_t, EfuseModel::LED_VALUES> values = DriverState::LED_DEFAULTS;
  std::array<uint32_t, EfuseModel::LED_VALUES> block{};
  if (state.efuse.ledModeCustom() && state.efuse.ledBlock(block)) {
    values = block;
  }
  if (!driversFolderThere) {
    return values;
  }
  if (auto simulated = readLedSimulationFile(root.systemDir() / "drivers" / LED_SIMULATION_FILE_NAME)) {
    for (size_t i = 0; i < simulated->size(); ++i) {
      if ((*simulated)[i]) {
        values[i] = *(*simulated)[i];
      }
    }
  }
  return values;
}

} // namespace

void DriverStartup::applyPatchItems(ControllerState& state) {
  // Oldest first, so the newest item for a register is the one left in force;
  // the LED area holds block bytes, never items to apply.
  for (int index = 0; index < state.efuse.patchItemCount(); ++index) {
    const EfuseModel::Item item = state.efuse.item(index);
    if (!item.isFree()) {
      state.gmac.write(item.address, item.value);
    }
  }
}

bool DriverStartup::run(ControllerState& state, const SimRoot& root, uint64_t nowMs, std::string& failure) {
  // A drivers folder that is not there holds no simulation file; one that is
  // not the root's own is no place to take one from.
  const SimRoot::Folder drivers = root.openFolder(SimRoot::DRIVERS_DIR, false);
  if (drivers.notOwn) {
    failure = drivers.failure;
    return false;
  }
  ++state.driver.startCount;
  applyPatchItems(state);
  state.phy.restart(nowMs);
  state.driver.diagnostic = false;
  state.driver.normalMode = 1;
  state.driver.utpChecker = false;
  state.driver.ledInForce = ledValuesAtStart(state, root, drivers.ok());
  return true;
}

} // namespace qzsim
