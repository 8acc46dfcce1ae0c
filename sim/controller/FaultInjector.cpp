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
  return fault.nth == 0 || fault.calls == fault.nth;
}

bool FaultInjector::shouldFailRequest(uint32_t code, uint32_t address, uint8_t index) {
  bool fail = false;
  for (Fault& fault : m_faults) {
    if (fault.kind != "request" || fault.code != code || (fault.address && *fault.address != address) ||
        (fault.index && *fault.index != index)) {
      continue;
    }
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

void FaultInjector::fromJson(const nlohmann::json& json) {
  m_faults.clear();
  if (!json.is_array()) {
    return;
  }
  for (const auto& item : json) {
    Fault fault;
    fault.kind = jsonf::text(item, "kind", "request");
    fault.code = static_cast<uint32_t>(jsonf::number(item, "code", 0));
    if (item.is_object() && item.contains("address")) {
      fault.address = static_cast<uint32_t>(jsonf::number(item, "address", 0));
    }
    if (item.is_object() && item.contains("index")) {
      fault.index = static_cast<uint32_t>(jsonf::number(item, "index", 0));
    }
    fault.nth = static_cast<uint32_t>(jsonf::number(item, "nth", 0));
    fault.calls = static_cast<uint32_t>(jsonf::number(item, "calls", 0));
    m_faults.push_back(std::move(fault));
  }
}

} // namespace qzsim
