/*
 * Holds test faults that match either a request, by control code plus an optional address and an
 * optional payload-byte-0 index, or an event, by its kind name. Each check counts the call against
 * every matching fault and reports whether any of them fired. The list, call counts included,
 * round-trips through JSON.
 */
#include "FaultInjector.h"

#include "JsonFields.h"
#include "SimRequest.h"
#include "SimText.h"

namespace qzsim {

std::string Fault::describe() const {
  std::string text;
  if (kind == "request") {
    const char* codeName = code::name(code);
    text = hex(code, 6) + " " + (codeName ? codeName : "?");
  } else {
    text = kind;
  }
  if (address) {
    text += " address=" + hex(*address);
  }
  if (index) {
    text += " index=" + std::to_string(*index);
  }
  text += nth == 0 ? " every call" : " call " + std::to_string(nth);
  text += " (seen " + std::to_string(calls) + ")";
  return text;
}

bool FaultInjector::fires(Fault& fault) {
  ++fault.calls;
  // A fault with nth 0 fires on every match; one with nth 3 fires on the third match only, since
  // calls keeps rising past it.
  return fault.nth == 0 || fault.calls == fault.nth;
}

bool FaultInjector::shouldFailRequest(uint32_t code, uint32_t address, uint8_t index) {
  bool fail = false;
  for (Fault& fault : m_faults) {
    if (fault.kind != "request" || fault.code != code || (fault.address && *fault.address != address) ||
        (fault.index && *fault.index != index)) {
      continue;
    }
    // fires is called before the ||, so every matching fault has its count advanced even after an
    // earlier fault has fired.
    fail = fires(fault) || fail;
  }
  return fail;
}

bool FaultInjector::shouldFail(const std::string& kind) {
  bool fail = false;
  for (Fault& fault : m_faults) {
    if (fault.kind == kind) {
      fail = fires(fault) || fail;
    }
  }
  return fail;
}

nlohmann::json FaultInjector::toJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Fault& fault : m_faults) {
    nlohmann::json item = {{"kind", fault.kind}, {"nth", fault.nth}, {"calls", fault.calls}};
    if (fault.kind == "request") {
      item["code"] = hex(fault.code, 6);
      const char* codeName = code::name(fault.code);
      item["name"] = codeName ? codeName : "";
    }
    if (fault.address) {
      item["address"] = hex(*fault.address);
    }
    if (fault.index) {
      item["index"] = *fault.index;
    }
    list.push_back(std::move(item));
  }
  return list;
}

bool FaultInjector::fromJson(const nlohmann::json& json, std::string& problem) {
  m_faults.clear();
  // A missing or non-array value loads as no faults and still succeeds.
  if (!json.is_array()) {
    return true;
  }
  for (size_t i = 0; i < json.size(); ++i) {
    // A bad item fails the load, and its position, such as [2], is added to the problem text.
    if (!jsonf::within("[" + std::to_string(i) + "]", readFault(json[i], problem), problem)) {
      return false;
    }
  }
  return true;
}

bool FaultInjector::readFault(const nlohmann::json& item, std::string& problem) {
  Fault fault;
  fault.kind = jsonf::text(item, "kind", "request");
  // The presence of the key alone turns the filter on; the parsed number is copied in after all
  // the fields have been read.
  if (item.is_object() && item.contains("address")) {
    fault.address = 0;
  }
  if (item.is_object() && item.contains("index")) {
    fault.index = 0;
  }
  uint32_t address = 0;
  uint32_t index = 0;
  // The index is payload byte 0.
  if (!jsonf::number(item, "code", fault.code, problem) || !jsonf::number(item, "address", address, problem) ||
      !jsonf::number(item, "index", index, problem, {0, 0xFF}) || !jsonf::number(item, "nth", fault.nth, problem) ||
      !jsonf::number(item, "calls", fault.calls, problem)) {
    return false;
  }
  if (fault.address) {
    fault.address = address;
  }
  if (fault.index) {
    fault.index = index;
  }
  m_faults.push_back(std::move(fault));
  return true;
}

} // namespace qzsim
