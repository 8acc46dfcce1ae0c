#include "DeviceListCheck.h"

#include <nlohmann/json.hpp>

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "FuzzStore.h"

namespace qzfuzz {

namespace {

using qzsim::DeviceEntry;
using qzsim::StateStore;

const StateStore& store() {
  static const StateStore initialized = initializedStore("devices");
  return initialized;
}

// The entry's fields against the JSON object it was read from: a text field
// given as text, a number given as a JSON number, reads as given.
std::string checkEntry(const nlohmann::json& item, const DeviceEntry& entry, size_t index) {
  const std::string where = "devices[" + std::to_string(index) + "]";
  const std::pair<const char*, const std::wstring*> texts[] = {
      {"instanceId", &entry.instanceId}, {"enumerator", &entry.enumerator}, {"description", &entry.description},
      {"location", &entry.location},     {"driverVersion", &entry.driverVersion}, {"class", &entry.className},
  };
  for (const auto& [key, field] : texts) {
    if (item.contains(key) && item[key].is_string() && *field != wideText(item[key].get<std::string>())) {
      return where + "." + key + " reads otherwise than the file gives it";
    }
  }
  if (item.contains("position") && item["position"].is_number_integer() &&
      item["position"].get<int64_t>() != entry.position) {
    return where + ".position reads as " + std::to_string(entry.position);
  }
  if (item.contains("problemCode") && item["problemCode"].is_number_integer() &&
      item["problemCode"].get<int64_t>() != static_cast<int64_t>(entry.problemCode)) {
    return where + ".problemCode reads as " + std::to_string(entry.problemCode);
  }
  return {};
}

} // namespace

std::string checkDeviceList(std::string_view input) {
  const std::filesystem::path path = store().root().devicesFile();
  FuzzFolder::replace(path, input);
  std::vector<DeviceEntry> devices;
  {
    StateStore::Session session = store().open();
    if (!session.loadDevices(devices)) {
      return FuzzFolder::bytesOf(path) == input ? std::string() : "a device list that does not load was changed";
    }
  }
  const nlohmann::json json = nlohmann::json::parse(input, nullptr, false);
  if (json.is_discarded() || !json.contains("devices") || json["devices"].size() != devices.size()) {
    return "a device list loads with " + std::to_string(devices.size()) + " entries, unlike its JSON";
  }
  for (size_t i = 0; i < devices.size(); ++i) {
    if (std::string problem = checkEntry(json["devices"][i], devices[i], i); !problem.empty()) {
      return problem;
    }
  }
  std::vector<DeviceEntry> reloaded;
  StateStore::Session session = store().open();
  if (!session.saveDevices(devices) || !session.loadDevices(reloaded)) {
    return "a loaded device list written back does not load: " + session.error();
  }
  if (reloaded != devices) {
    return "a loaded device list written back loads as another list";
  }
  return {};
}

} // namespace qzfuzz
