// wire: the virtual wire that the controller's frames travel on (see VirtualWire.h).
#include <iostream>

#include "SimText.h"
#include "ToolCommand.h"
#include "VirtualWire.h"
#include "WireLinkProbe.h"

namespace qzsimtool {
namespace {

// Every mode other than Open and Corrupt prints as "reflect".
const char* modeName(qzsim::WireMode mode) {
  switch (mode) {
    case qzsim::WireMode::Open:
      return "open";
    case qzsim::WireMode::Corrupt:
      return "corrupt";
    default:
      return "reflect";
  }
}

// The error is printed only when ok is false; otherwise the status is EXIT_OK.
int report(bool ok, const std::string& error) { return ok ? EXIT_OK : failure(error); }

int wireUp(const Args& args) {
  qzsim::WireSettings settings;
  std::string controllerText = "0";
  // Only the first word may be the controller number, and only if it does not start with "--". A
  // "--netns" with no value after it, or any other word, is a usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--netns" && i + 1 < args.size()) {
      settings.netns = args[++i];
    } else if (args[i].rfind("--", 0) != 0 && controllerText == "0" && i == 0) {
      controllerText = args[i];
    } else {
      return usageError("wire up takes [N] [--netns NAME]");
    }
  }
  qzsim::SimRoot root;
  int controller = 0;
  // The state is read and the lock let go before the wire's processes start.
  const int status = withController(controllerText, [&](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
    // The root, id, MAC and alias are copied out, because the session and state are gone once
    // withController returns.
    root = session.root();
    controller = state.id;
    settings.mac = state.efuse.macAddress();
    const qzsim::DeviceEntry entry = state.listEntry();
    // The alias is the friendly name when there is one, else the description.
    settings.alias = qzsim::toUtf8(entry.friendlyName.value_or(entry.description));
    return EXIT_OK;
  });
  if (status != EXIT_OK) {
    return status;
  }
  std::string netns;
  std::string error;
  qzsim::VirtualWire controllerWire(root.path(), controller);
  // The probe is built from the root and the controller, so the wire can follow that controller's
  // PHY link.
  if (!controllerWire.up(settings, qzsim::makeWireLinkProbe(root, controller), netns, error)) {
    return failure(error);
  }
  // The namespace is printed alone on stdout, so ip netns exec "$(qzsim wire up)" can use it
  // directly.
  std::cout << netns << "\n";
  return EXIT_OK;
}

// This accepts the full 32-bit range, so "drop 0" and "foreign 0" are valid.
bool parseCount(const std::string& text, uint32_t& count) {
  uint64_t value = 0;
  if (!parseUnsigned(text, 0xFFFFFFFFu, value)) {
    return false;
  }
  count = static_cast<uint32_t>(value);
  return true;
}

int wireCorrupt(qzsim::VirtualWire& wire, const Args& args) {
  // args[0] is "corrupt", so the loop starts at 1. The offset defaults to the last byte; --offset
  // accepts at most 65535. The first plain number becomes the frame count, and a second one is a
  // usage error.
  int32_t offset = qzsim::WireControl::LAST_BYTE;
  std::optional<uint32_t> next;
  for (size_t i = 1; i < args.size(); ++i) {
    uint32_t value = 0;
    if (args[i] == "--offset" && i + 1 < args.size()) {
      if (!parseCount(args[++i], value) || value > 65535) {
        return usageError("'" + args[i] + "' is not a byte offset");
      }
      offset = static_cast<int32_t>(value);
    } else if (!next && parseCount(args[i], value)) {
      next = value;
    } else {
      return usageError("wire corrupt takes [N] [--offset K]");
    }
  }
  std::string error;
  // The offset is set before the mode or count. "corrupt 3 --offset 14" therefore sets offset 14,
  // then corrupts only the next 3 frames; without a count, the mode becomes Corrupt.
  if (!wire.setCorruptOffset(offset, error)) {
    return failure(error);
  }
  return report(next ? wire.corruptNext(*next, error) : wire.setMode(qzsim::WireMode::Corrupt, error), error);
}

int wireStatus(const qzsim::VirtualWire& wire) {
  qzsim::WireStatus s;
  std::string error;
  if (!wire.status(s, error)) {
    return failure(error);
  }
  // A wire that is not present is a normal state: it prints "down" with EXIT_OK.
  if (!s.present) {
    std::cout << "wire: down\n";
    return EXIT_OK;
  }
  std::cout << "wire: " << (s.reflectorRunning ? "up" : "broken (reflector not running)") << "\n"
            << "netns: " << s.netns << "\n"
            << "interfaces: " << s.controllerInterface << " (controller), " << s.farInterface << " (far end)\n"
            << "mode: " << modeName(s.mode) << "\n"
            << "corrupt offset: "
            << (s.corruptOffset == qzsim::WireControl::LAST_BYTE ? std::string("last byte")
                                                                  : std::to_string(s.corruptOffset))
            << "\n"
            << "drop next: " << s.dropNext << "\n"
            << "corrupt next: " << s.corruptNext << "\n"
            << "foreign per frame: " << s.foreignPerFrame << "\n"
            << "frames in: " << s.framesIn << "\n"
            << "frames reflected: " << s.framesReflected << "\n"
            << "frames dropped: " << s.framesDropped << "\n"
            << "frames corrupted: " << s.framesCorrupted << "\n"
            << "frames lost without link: " << s.framesLinkDown << "\n"
            << "foreign frames sent: " << s.framesForeign << "\n";
  return EXIT_OK;
}

int runWire(const Args& args) {
  if (args.empty()) {
    return usageError("wire takes up, down, open, corrupt, drop, foreign, reset, netns or status");
  }
  // This wire is built from the root path alone; the help says all but up act on controller 0's
  // wire. up builds its own per-controller wire instead.
  qzsim::VirtualWire wire(qzsim::SimRoot().path());
  const std::string& verb = args[0];
  const Args rest(args.begin() + 1, args.end());
  std::string error;
  uint32_t count = 0;
  // up and corrupt parse their own arguments. The other verbs need an exact word count, so "status
  // x" falls through to the final usage error.
  if (verb == "up") {
    return wireUp(rest);
  }
  if (verb == "corrupt") {
    return wireCorrupt(wire, args);
  }
  if (verb == "status" && rest.empty()) {
    return wireStatus(wire);
  }
  if (verb == "down" && rest.empty()) {
    return report(wire.down(error), error);
  }
  if (verb == "open" && rest.empty()) {
    return report(wire.setMode(qzsim::WireMode::Open, error), error);
  }
  if (verb == "reset" && rest.empty()) {
    return report(wire.resetCounts(error), error);
  }
  if (verb == "netns" && rest.empty()) {
    qzsim::WireStatus s;
    // When status fails without error text, or no wire is present, the fixed message is used.
    if (!wire.status(s, error) || !s.present) {
      return failure(error.empty() ? "no wire is up for this state root" : error);
    }
    std::cout << s.netns << "\n";
    return EXIT_OK;
  }
  // drop and foreign share the count parse; "foreign 0" sends no foreign frames.
  if ((verb == "drop" || verb == "foreign") && rest.size() == 1) {
    if (!parseCount(rest[0], count)) {
      return usageError("'" + rest[0] + "' is not a number of frames");
    }
    return report(verb == "drop" ? wire.dropNext(count, error) : wire.setForeignPerFrame(count, error), error);
  }
  return usageError("unknown or incomplete wire command '" + verb + "'");
}

// Order 80 places wire after the other commands listed here in --help.
Registrar<Command> wireCommand(
    {"wire", "wire up [N] [--netns NAME] | down | open | corrupt [N] [--offset K] | drop N | foreign N | status",
     "Builds, changes or removes the virtual wire of controller N (default 0).",
     "The wire is a veth pair in a network namespace of its own: the controller end carries\n"
     "the controller's MAC address and friendly name (as its alias), the far end sends every\n"
     "frame back while the PHY model has a link. Run the programs inside the namespace:\n"
     "  ip netns exec \"$(qzsim wire up)\" PROGRAM ...\n"
     "\n"
     "  up [N] [--netns NAME]   build the wire (prints the namespace), or make it reflect again;\n"
     "                          a second controller's wire joins the first one's namespace\n"
     "  down                    remove every wire of the state root and their namespace\n"
     "  open                    lose every frame; the link stays up\n"
     "  corrupt [--offset K]    change byte K (default: the last) of every frame sent back\n"
     "  corrupt N [--offset K]  change only the next N frames\n"
     "  drop N                  lose exactly the next N frames\n"
     "  foreign N               send N foreign frames ahead of each frame's echo (0: none)\n"
     "  reset                   set the frame counts to 0\n"
     "  netns                   print the namespace\n"
     "  status                  mode, pending counts and frame counts\n"
     "All but up act on controller 0's wire.\n"
     "Needs root. IPv6 is off on the wire; it has no address, route or bridge.\n",
     runWire, 80},
    registerCommand);

} // namespace
} // namespace qzsimtool
