/*
 * Checks the virtual controller's device list reader against a plain reading of the same text.
 * Each input is put in place as the state root's devices file, loaded through a store session, and
 * compared with referenceDeviceList entry by entry and field by field. A loaded list is then saved
 * and loaded again, and must come back equal. One store is shared by every input, and each step
 * opens its own session. A shaped input is first built into a list text by shapedDeviceList, and
 * any problem found then carries that text.
 */
#include "DeviceListCheck.h"

#include "DeviceListShape.h"
#include "FuzzChoices.h"
#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "FuzzStore.h"
#include "ReferenceDeviceList.h"

namespace qzfuzz {

namespace {

using qzsim::DeviceEntry;
using qzsim::StateStore;

// The store is made on the first call and kept for the process, so every input reuses one
// initialized state root.
const StateStore& store() {
  static const StateStore initialized = initializedStore("devices");
  return initialized;
}

std::string shown(const std::wstring& text) { return "'" + narrow(text) + "'"; }

std::string shown(const std::vector<std::wstring>& list) {
  std::string text = "[";
  for (const std::wstring& item : list) {
    // A size above 1 means an item already follows the bracket, so a separator goes first: ['a',
    // 'b'].
    text += (text.size() > 1 ? ", " : "") + shown(item);
  }
  return text + "]";
}

std::string shown(const std::optional<std::wstring>& text) { return text ? shown(*text) : "none"; }

// The fallback for numbers and flags; a bool shows as 1 or 0.
template <class T>
std::string shown(const T& value) {
  return std::to_string(value);
}

// Each field of the entry read against the plain reading's.
std::string compare(const DeviceEntry& read, const ReferenceDevice& expected, size_t index) {
  std::string problem;
  // Only the first mismatch is kept: later fields are still compared, but they never overwrite it.
  const auto field = [&](const char* name, const auto& got, const auto& want) {
    if (problem.empty() && !(got == want)) {
      problem = "devices[" + std::to_string(index) + "]." + name + " reads as " + shown(got) + ", the file gives " +
                shown(want);
    }
  };
  field("instanceId", read.instanceId, expected.instanceId);
  field("enumerator", read.enumerator, expected.enumerator);
  field("hardwareIds", read.hardwareIds, expected.hardwareIds);
  field("description", read.description, expected.description);
  field("friendlyName", read.friendlyName, expected.friendlyName);
  field("location", read.location, expected.location);
  field("driverVersion", read.driverVersion, expected.driverVersion);
  field("class", read.className, expected.className);
  // Widened to int64_t for the comparison with the reference's position.
  field("position", static_cast<int64_t>(read.position), expected.position);
  field("problemCode", read.problemCode, expected.problemCode);
  field("enabled", read.enabled, expected.enabled);
  return problem;
}

std::string checkList(std::string_view input) {
  const std::filesystem::path path = store().root().devicesFile();
  // Written as a new file renamed over the old one, so the reader never sees a partly written
  // file.
  FuzzFolder::replace(path, input);
  std::string why;
  // why is only read when the plain reading refuses the text; it then says what made the text
  // invalid.
  const std::optional<std::vector<ReferenceDevice>> expected = referenceDeviceList(input, why);
  std::vector<DeviceEntry> devices;
  {
    // This session ends with the block, before the write-back opens another.
    StateStore::Session session = store().open();
    const bool loaded = session.loadDevices(devices);
    if (loaded != expected.has_value()) {
      // When the two readings disagree, the message gives the other side's reason: the reference's
      // when the store loaded, and the store's error when it refused.
      return loaded ? "a device list loads, though " + why : "a device list is refused: " + session.error();
    }
    if (!loaded) {
      // A refused list must leave the file byte for byte as it was put in place.
      return FuzzFolder::bytesOf(path) == input ? std::string() : "a device list that does not load was changed";
    }
  }
  if (devices.size() != expected->size()) {
    return "a device list loads with " + std::to_string(devices.size()) + " entries, the file gives " +
           std::to_string(expected->size());
  }
  for (size_t i = 0; i < devices.size(); ++i) {
    if (std::string problem = compare(devices[i], (*expected)[i], i); !problem.empty()) {
      return problem;
    }
  }
  std::vector<DeviceEntry> reloaded;
  StateStore::Session session = store().open();
  // The entries just read are saved and then loaded again through the same session.
  if (!session.saveDevices(devices) || !session.loadDevices(reloaded)) {
    return "a loaded device list written back does not load: " + session.error();
  }
  // Compared with DeviceEntry's own ==, so every field takes part, not only the ones compare()
  // names.
  if (reloaded != devices) {
    return "a loaded device list written back loads as another list";
  }
  return {};
}

} // namespace

std::string checkDeviceList(std::string_view input) {
  if (!shapedInput(input)) {
    return checkList(input);
  }
  // The first byte only marks the input as shaped; the choices are the bytes after it.
  FuzzChoices choices(input.substr(1));
  return checkBuilt(shapedDeviceList(choices), checkList);
}

} // namespace qzfuzz
