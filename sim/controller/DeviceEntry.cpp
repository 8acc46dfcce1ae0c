/*
 * Converts a device-list entry between wide-string fields and a UTF-8 JSON object; a read overlays
 * only the fields the JSON carries onto an existing entry, so it also serves as a partial update.
 */
#include "DeviceEntry.h"

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

nlohmann::json DeviceEntry::toJson() const {
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& id : hardwareIds) {
    ids.push_back(toUtf8(id));
  }
  nlohmann::json json = {
      {"instanceId", toUtf8(instanceId)},   {"enumerator", toUtf8(enumerator)},
      {"hardwareIds", ids},                 {"description", toUtf8(description)},
      {"location", toUtf8(location)},       {"driverVersion", toUtf8(driverVersion)},
      {"class", toUtf8(className)},         {"position", position},
  };
  if (friendlyName) {
    json["friendlyName"] = toUtf8(*friendlyName);
  }
  // Only ordinary devices (controller -1) store their enabled flag and problem code; an entry
  // backed by a controller leaves both out.
  if (controller < 0) {
    json["enabled"] = enabled;
    json["problemCode"] = problemCode;
  }
  return json;
}

bool DeviceEntry::fromJson(const nlohmann::json& json, DeviceEntry& entry, std::string& problem) {
  entry.instanceId = fromUtf8(jsonf::text(json, "instanceId", toUtf8(entry.instanceId)));
  entry.enumerator = fromUtf8(jsonf::text(json, "enumerator", toUtf8(entry.enumerator)));
  const auto& ids = jsonf::section(json, "hardwareIds");
  // A hardwareIds value that is not an array keeps the old list; inside an array, non-string items
  // are skipped.
  if (ids.is_array()) {
    entry.hardwareIds.clear();
    for (const auto& id : ids) {
      if (id.is_string()) {
        entry.hardwareIds.push_back(fromUtf8(id.get<std::string>()));
      }
    }
  }
  entry.description = fromUtf8(jsonf::text(json, "description", toUtf8(entry.description)));
  // A friendlyName key with a non-string value changes nothing, while an absent key clears the
  // name only when description is present, which marks the JSON as a full stored entry rather than
  // a partial update.
  if (json.is_object() && json.contains("friendlyName")) {
    if (json["friendlyName"].is_string()) {
      entry.friendlyName = fromUtf8(json["friendlyName"].get<std::string>());
    }
  } else if (json.is_object() && json.contains("description")) {
    entry.friendlyName.reset();  // a stored entry without one has none
  }
  entry.location = fromUtf8(jsonf::text(json, "location", toUtf8(entry.location)));
  entry.driverVersion = fromUtf8(jsonf::text(json, "driverVersion", toUtf8(entry.driverVersion)));
  entry.className = fromUtf8(jsonf::text(json, "class", toUtf8(entry.className)));
  entry.enabled = jsonf::flag(json, "enabled", entry.enabled);
  // Position is read first; by short-circuit, problemCode stays unread when position falls outside
  // 0..INT_MAX.
  return jsonf::number(json, "position", entry.position, problem, {0, std::numeric_limits<int>::max()}) &&
         jsonf::number(json, "problemCode", entry.problemCode, problem);
}

} // namespace qzsim
