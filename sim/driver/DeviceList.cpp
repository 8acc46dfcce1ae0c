/*
 * Keeps the ordinary devices of the device list in the state store and answers problem codes and
 * enable changes for any entry, handing controller entries to their own stored state or to SimApi.
 * Each public call opens one initialized store session, loads the ordinary device list, changes it
 * in memory and saves it whole. Controller positions live in each ControllerState, so reordering
 * has to touch both the list and every controller.
 */
#include "DeviceList.h"

#include <algorithm>

#include "SimFailure.h"
#include "StateStore.h"

namespace qzsim {

namespace {

// Ordinary entries are matched by instanceId alone; the first match wins, and other fields of the
// caller's entry may be out of date.
std::vector<DeviceEntry>::iterator findOrdinary(std::vector<DeviceEntry>& devices, const DeviceEntry& entry) {
  return std::find_if(devices.begin(), devices.end(),
                      [&entry](const DeviceEntry& device) { return device.instanceId == entry.instanceId; });
}

// Positions are not negative: devices put in front move every other entry,
// the controllers included, further back.
bool shiftPositions(StateStore::Session& session, std::vector<DeviceEntry>& devices, int by) {
  for (auto& device : devices) {
    device.position += by;
  }
  for (int id : session.controllerIds()) {
    ControllerState state;
    if (!session.load(id, state)) {
      return false;
    }
    state.device.position += by;
    if (!session.save(state)) {
      return false;
    }
  }
  return true;
}

// Controllers whose state cannot be loaded are skipped rather than failing the call, so the
// highest position comes from what can be read.
int highestPosition(StateStore::Session& session, const std::vector<DeviceEntry>& devices) {
  int highest = 0;
  for (const auto& device : devices) {
    highest = std::max(highest, device.position);
  }
  for (int id : session.controllerIds()) {
    ControllerState state;
    if (session.load(id, state)) {
      highest = std::max(highest, state.device.position);
    }
  }
  return highest;
}

} // namespace

SimStatus DeviceList::problemCode(const DeviceEntry& entry, uint32_t& code) {
  StateStore::Session session = StateStore().openInitialized();
  if (!session.ok()) {
    return storeFailure(session);
  }
  // A non-negative controller number marks a controller entry; its code comes from the
  // controller's own state, not from the ordinary list.
  if (entry.controller >= 0) {
    ControllerState state;
    if (!session.load(entry.controller, state)) {
      return storeFailure(session);
    }
    code = state.listEntry().problemCode;
    return SimStatus::Ok;
  }
  std::vector<DeviceEntry> devices;
  if (!session.loadDevices(devices)) {
    return storeFailure(session);
  }
  auto it = findOrdinary(devices, entry);
  if (it == devices.end()) {
    return SimStatus::NotFound;
  }
  code = it->problemCode;
  return SimStatus::Ok;
}

SimStatus DeviceList::setEnabled(const DeviceEntry& entry, bool enabled) {
  if (entry.controller >= 0) {
    return SimApi::setControllerEnabled(entry.controller, enabled);
  }
  StateStore::Session session = StateStore().openInitialized();
  std::vector<DeviceEntry> devices;
  if (!session.ok() || !session.loadDevices(devices)) {
    return storeFailure(session);
  }
  auto it = findOrdinary(devices, entry);
  if (it == devices.end()) {
    return SimStatus::NotFound;
  }
  it->enabled = enabled;
  if (!enabled) {
    it->problemCode = PROBLEM_CODE_DISABLED;
  } else if (it->problemCode == PROBLEM_CODE_DISABLED) {
    it->problemCode = 0;  // other problems stay: enabling does not mend a device
  }
  return session.saveDevices(devices) ? SimStatus::Ok : storeFailure(session);
}

SimStatus DeviceList::addOrdinaryDevices(std::vector<DeviceEntry> added, bool atFront) {
  StateStore::Session session = StateStore().openInitialized();
  std::vector<DeviceEntry> devices;
  if (!session.ok() || !session.loadDevices(devices)) {
    return storeFailure(session);
  }
  const int count = static_cast<int>(added.size());
  // Example: entries at 0, 1 and 2 with two devices added: appended, they take 3 and 4; at the
  // front, the old entries shift to 2, 3 and 4 and the new ones take 0 and 1.
  int position = highestPosition(session, devices) + 1;
  if (atFront) {
    if (!shiftPositions(session, devices, count)) {
      return storeFailure(session);
    }
    position = 0;
  }
  for (auto& device : added) {
    // Controller and link numbers from the caller are overwritten, so the added entries always
    // stay ordinary.
    device.controller = -1;
    device.linkIndex = -1;
    device.position = position++;
    devices.push_back(std::move(device));
  }
  return session.saveDevices(devices) ? SimStatus::Ok : storeFailure(session);
}

} // namespace qzsim
