// set keys for the device-list entry and the driver's own state.
#include "DriverStartup.h"
#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

using qzsim::ControllerState;

// Joins the words with single spaces. Several words therefore become one text, and no words give
// an empty string.
std::string joined(const Args& values) {
  std::string text;
  for (const std::string& v : values) {
    text += (text.empty() ? "" : " ") + v;
  }
  return text;
}

// A key that takes the rest of the line as one text.
SetKey textKey(const char* name, const char* summary, std::wstring qzsim::DeviceEntry::*field) {
  // The member pointer picks which DeviceEntry text is overwritten. Any number of words is
  // accepted, including none, which stores an empty text.
  return {name, "TEXT", summary, [field](ControllerState& s, const std::string&, const Args& v, const SetContext&, std::string&) {
            s.device.*field = qzsim::fromUtf8(joined(v));
            return true;
          }};
}

// A key that takes one word.
template <class Apply>
SetKey wordKey(const char* name, const char* values, const char* summary, Apply apply) {
  // Copied into a std::string so that the captured message text belongs to the closure itself.
  const std::string expected = values;
  return {name, values, summary,
          [apply, expected](ControllerState& s, const std::string&, const Args& v, const SetContext& c, std::string& error) {
            // The word count is checked before apply runs, so every apply function receives
            // exactly one value.
            if (v.size() != 1) {
              error = "takes one value: " + expected;
              return false;
            }
            return apply(s, v[0], c, error);
          }};
}

// Turns the parseBool result into the key's error convention. It returns false with a message
// naming the accepted spellings.
bool setFlag(bool& field, const std::string& value, std::string& error) {
  if (!parseBool(value, field)) {
    error = "'" + value + "' is not on/off (1/0, true/false)";
    return false;
  }
  return true;
}

// Two controllers on one link would make the programs see only one of them
// (the other "Not Available"): refused unless asked for.
bool setLinkIndex(ControllerState& s, const std::string&, const Args& v, const SetContext& c, std::string& error) {
  // --force counts only as the second word. For example, "--force 3" fails because the first word
  // is then not a number.
  const bool force = v.size() == 2 && v[1] == "--force";
  uint64_t n = 0;
  // Two words are allowed only when the second is --force, otherwise exactly one. So "5 --force"
  // passes and "5 6" fails. The index must be 0 to 19 or the word none.
  if (v.empty() || v.size() > (force ? 2u : 1u) || (v[0] != "none" && !parseUnsigned(v[0], 19, n))) {
    error = "'" + joined(v) + "' is not a link index 0-19 or none (with --force to share one)";
    return false;
  }
  const int index = v[0] == "none" ? -1 : static_cast<int>(n);
  // Only a real index is compared with the other controllers. none and --force skip the scan.
  if (index >= 0 && !force) {
    for (int id : c.session.controllerIds()) {
      qzsim::ControllerState other;
      // The controller being set is skipped, so giving it its own index again is not refused. A
      // controller that fails to load is not counted as holding the link.
      if (id != s.id && c.session.load(id, other) && other.driver.linkIndex == index) {
        error = "link index " + std::to_string(index) + " already serves controller " + std::to_string(id) +
                " (--force gives it to both)";
        return false;
      }
    }
  }
  s.driver.linkIndex = index;
  return true;
}

const Registrar<SetKey> keys[] = {
    {textKey("description", "device description", &qzsim::DeviceEntry::description), registerSetKey},
    {textKey("location", "location text (as 0x12C878 and the device list give it)", &qzsim::DeviceEntry::location),
     registerSetKey},
    {textKey("driver-version", "driver version text", &qzsim::DeviceEntry::driverVersion), registerSetKey},
    {textKey("instance-id", "device instance ID", &qzsim::DeviceEntry::instanceId), registerSetKey},
    {{"friendly-name", "TEXT|--none", "friendly name (--none: the entry has none)",
      [](ControllerState& s, const std::string&, const Args& v, const SetContext&, std::string&) {
        // Only a single --none word clears the name. For example, "--none x" is stored as the text
        // "--none x".
        if (v.size() == 1 && v[0] == "--none") {
          s.device.friendlyName.reset();
        } else {
          s.device.friendlyName = qzsim::fromUtf8(joined(v));
        }
        return true;
      }},
     registerSetKey},
    {{"hardware-ids", "ID...", "hardware IDs, first one first",
      [](ControllerState& s, const std::string&, const Args& v, const SetContext&, std::string&) {
        // Replaces the whole list, keeping the given order. With no IDs the list becomes empty.
        s.device.hardwareIds.clear();
        for (const std::string& id : v) {
          s.device.hardwareIds.push_back(qzsim::fromUtf8(id));
        }
        return true;
      }},
     registerSetKey},
    {wordKey("position", "N", "place in the device list (ordinary devices: 0-2 before, 40+ after)",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               uint64_t n = 0;
               // Any position from 0 to 100000 is accepted. The 0-2 and 40+ ranges in the summary
               // are not checked here.
               if (!parseUnsigned(value, 100000, n)) {
                 error = "'" + value + "' is not a position";
                 return false;
               }
               s.device.position = static_cast<int>(n);
               return true;
             }),
     registerSetKey},
    {{"link-index", "N|none [--force]",
      "device link index 0-19 that serves it, or none; one another controller has is refused without --force",
      setLinkIndex, [](const ControllerState& s, const std::string&, uint64_t) {
        // Formats the stored index for display, printing none for the -1 that means no link.
        return s.driver.linkIndex < 0 ? std::string("none") : std::to_string(s.driver.linkIndex);
      }},
     registerSetKey},
    {wordKey("link-names", "both|primary|alternative", "names the link answers on (\\\\.\\KoraGmacN, \\\\.\\qz6295_N)",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               // The parsing and storing of the three names is left to
               // DriverState::parseLinkNames. Here its failure only becomes the key's message.
               if (!qzsim::DriverState::parseLinkNames(value, s.driver.linkNames)) {
                 error = "'" + value + "' is not both, primary or alternative";
                 return false;
               }
               return true;
             }),
     registerSetKey},
    {wordKey("enabled", "on|off", "enable (runs the driver's start-up) or disable the controller",
             [](ControllerState& s, const std::string& value, const SetContext& c, std::string& error) {
               bool on = false;
               if (!setFlag(on, value, error)) {
                 return false;
               }
               // Start-up runs only when the controller goes from off to on. If start-up fails,
               // enabled keeps its old value and error carries start-up's message. Turning off, or
               // on while already on, only stores the flag.
               if (on && !s.driver.enabled && !qzsim::DriverStartup::run(s, c.session.root(), c.nowMs, error)) {
                 return false;
               }
               s.driver.enabled = on;
               return true;
             }),
     registerSetKey},
    {wordKey("diagnostic", "on|off", "the driver's diagnostic state",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               return setFlag(s.driver.diagnostic, value, error);
             }),
     registerSetKey},
    {wordKey("utp-checker", "on|off", "the PHY UTP packet checker",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               return setFlag(s.driver.utpChecker, value, error);
             }),
     registerSetKey},
    {wordKey("normal-mode", "N", "the driver's normal-mode word",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               uint64_t n = 0;
               // Any value up to 0xFFFFFFFF fits the 32-bit word stored below.
               if (!parseUnsigned(value, 0xFFFFFFFF, n)) {
                 error = "'" + value + "' is not a 32-bit number";
                 return false;
               }
               s.driver.normalMode = static_cast<uint32_t>(n);
               return true;
             }),
     registerSetKey},
    {wordKey("revision", "N", "PCI revision ID (0-255)",
             [](ControllerState& s, const std::string& value, const SetContext&, std::string& error) {
               uint64_t n = 0;
               // Limited to 0xFF, so the cast to uint8_t keeps every accepted value.
               if (!parseUnsigned(value, 0xFF, n)) {
                 error = "'" + value + "' is not a revision 0-255";
                 return false;
               }
               s.pciConfig.setRevision(static_cast<uint8_t>(n));
               return true;
             }),
     registerSetKey},
};

} // namespace
} // namespace qzsimtool
