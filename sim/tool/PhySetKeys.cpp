// set keys and the show section for the PHY's surroundings: the cable, the
// link delay, the test mode and the log of PHY writes.
#include <ostream>

#include "ToolCommand.h"

namespace qzsimtool {
namespace {

using qzsim::ControllerState;
using qzsim::LinkRate;
using qzsim::PhyModel;

// Only the exact texts 10, 100 and 1000 are accepted. For anything else, rate is left unchanged
// and the function returns false.
bool parseRate(const std::string& text, LinkRate& rate) {
  if (text == "10") {
    rate = LinkRate::M10;
  } else if (text == "100") {
    rate = LinkRate::M100;
  } else if (text == "1000") {
    rate = LinkRate::M1000;
  } else {
    return false;
  }
  return true;
}

bool setCable(ControllerState& s, const std::string&, const Args& v, const SetContext& c, std::string& error) {
  PhyModel::Cable cable = PhyModel::Cable::None;
  LinkRate rate = LinkRate::M1000;
  // Only partner may take a second word. So "partner 100" passes and "loopback 100" fails the
  // count check.
  const bool partner = !v.empty() && v[0] == "partner";
  if (v.empty() || v.size() > (partner ? 2u : 1u) || !PhyModel::parseCable(v[0], cable) ||
      (v.size() == 2 && !parseRate(v[1], rate))) {
    error = "takes none, loopback, or partner with an optional top speed 10, 100 or 1000";
    return false;
  }
  // Without partner, the stored partner top rate is kept. A partner given no speed gets 1000 from
  // rate's initial value. nowMs is passed as the time of the change.
  s.phy.setCable(cable, partner ? rate : s.phy.partnerTopRate(), c.nowMs);
  return true;
}

bool setLinkDelay(ControllerState& s, const std::string&, const Args& v, const SetContext&, std::string& error) {
  uint64_t ms = 0;
  // One hour is 3,600,000 ms.
  if (v.size() != 1 || !parseUnsigned(v[0], 1000ull * 60 * 60, ms)) {
    error = "takes a number of milliseconds up to one hour";
    return false;
  }
  s.phy.setLinkDelayMs(ms);
  return true;
}

bool clearPhyLog(ControllerState& s, const std::string&, const Args& v, const SetContext&, std::string& error) {
  if (v.size() != 1 || v[0] != "clear") {
    error = "takes clear";
    return false;
  }
  s.phy.clearWriteLog();
  return true;
}

void showPhyActivity(const ControllerState& s, uint64_t, std::ostream& out) {
  out << "PHY test mode: " << s.phy.testMode().describe() << "\n"
      << "PHY writes (oldest first):";
  // The write log is read through its JSON form, and each entry is printed as a string.
  const auto writes = s.phy.writeLog().toJson();
  if (writes.empty()) {
    out << " none";
  }
  for (size_t i = 0; i < writes.size(); ++i) {
    // A new indented line starts at every eighth entry (0, 8, 16 …), so lines hold eight writes
    // each.
    out << ((i % 8 == 0) ? "\n  " : " ") << writes[i].get<std::string>();
  }
  out << "\n";
}

const Registrar<SetKey> keys[] = {
    {{"cable", "none|loopback|partner [10|100|1000]",
      "what the port is plugged into (a partner's top speed, 1000 unless given); the link drops for the link delay",
      setCable},
     registerSetKey},
    {{"link-delay", "MS", "model time the link takes to come back after it dropped", setLinkDelay}, registerSetKey},
    {{"phy-log", "clear", "empties the log of PHY writes", clearPhyLog}, registerSetKey},
};

const Registrar<ShowSection> section({"phy-activity", showPhyActivity}, registerShowSection);

} // namespace
} // namespace qzsimtool
