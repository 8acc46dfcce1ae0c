// devices: ordinary devices in the device list, and a machine whose controllers
// exercise the binding (links in another order, no link, an unreadable location).
#include <iostream>

#include "DeviceList.h"
#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

// Upper bound for --count. Zero is refused separately, so the accepted range is 1 to 10000.
constexpr uint64_t MAX_ADDED = 10000;

// Options gathered for one add. entry is the template that each added device starts as a copy of.
struct AddOptions {
  bool front = false;
  uint64_t count = 1;
  qzsim::DeviceEntry entry;
};

// Moves i onto the value so the caller's loop skips it on its next step. When the option is the
// last argument it returns false and leaves i and value untouched.
bool takeValue(const Args& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) {
    return false;
  }
  value = args[++i];
  return true;
}

// Defaults are filled in first so that later options override them. Options are read left to
// right, so a repeated text option keeps its last value while --id accumulates. The two flags are
// tested before takeValue, so they never consume the next argument.
int parseAdd(const Args& args, AddOptions& options) {
  qzsim::DeviceEntry& e = options.entry;
  e.enumerator = L"ROOT";
  e.className = L"System";
  e.description = L"Virtual system device";
  e.driverVersion = L"10.0.19041.1";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    std::string value;
    if (option == "--front") {
      options.front = true;
    } else if (option == "--no-friendly-name") {
      e.friendlyName.reset();
    } else if (!takeValue(args, i, value)) {
      return usageError("devices add: '" + option + "' is not an option or lacks its value");
    } else if (option == "--count") {
      if (!parseUnsigned(value, MAX_ADDED, options.count) || options.count == 0) {
        return usageError("--count takes a number from 1 to " + std::to_string(MAX_ADDED));
      }
    } else if (option == "--id") {
      e.hardwareIds.push_back(qzsim::fromUtf8(value));
    } else if (option == "--description") {
      e.description = qzsim::fromUtf8(value);
    } else if (option == "--friendly-name") {
      e.friendlyName = qzsim::fromUtf8(value);
    } else if (option == "--location") {
      e.location = qzsim::fromUtf8(value);
    } else if (option == "--driver-version") {
      e.driverVersion = qzsim::fromUtf8(value);
    } else if (option == "--enumerator") {
      e.enumerator = qzsim::fromUtf8(value);
    } else if (option == "--class") {
      e.className = qzsim::fromUtf8(value);
    } else if (option == "--problem") {
      uint64_t code = 0;
      if (!parseUnsigned(value, 0xFFFFFFFF, code)) {
        return usageError("--problem takes a problem code");
      }
      e.problemCode = static_cast<uint32_t>(code);
      // enabled is set on every --problem: cleared for the disabled code, set for any other code,
      // including 0.
      e.enabled = code != qzsim::PROBLEM_CODE_DISABLED;
    } else {
      return usageError("devices add: unknown option '" + option + "'");
    }
  }
  if (e.hardwareIds.empty()) {
    // Built from the enumerator in force after all options. For example, the default ROOT gives
    // ROOT\QZSIM_DEVICE.
    e.hardwareIds.push_back(e.enumerator + L"\\QZSIM_DEVICE");
  }
  return EXIT_OK;
}

// Parses the options, reads the current list only for its length, then hands every copy to the
// device list in one call. If parsing fails, nothing is read or changed.
int runAdd(const Args& args) {
  AddOptions options;
  if (int status = parseAdd(args, options); status != EXIT_OK) {
    return status;
  }
  std::vector<qzsim::DeviceEntry> existing;
  if (qzsim::SimApi::listDevices(existing) != qzsim::SimStatus::Ok) {
    return failure(qzsim::SimApi::lastError());
  }
  // Instance IDs stay unique: numbered after everything listed so far.
  std::vector<qzsim::DeviceEntry> added;
  for (uint64_t n = 0; n < options.count; ++n) {
    qzsim::DeviceEntry entry = options.entry;
    // With 41 entries listed and --count 3, the suffixes are 41, 42 and 43. They are appended to
    // the first hardware ID, for example ROOT\QZSIM_DEVICE\41.
    entry.instanceId = entry.hardwareIds.front() + L"\\" + std::to_wstring(existing.size() + n);
    added.push_back(std::move(entry));
  }
  if (qzsim::DeviceList::addOrdinaryDevices(std::move(added), options.front) != qzsim::SimStatus::Ok) {
    return failure("cannot change the device list");
  }
  std::cout << "Added " << options.count << " ordinary device" << (options.count == 1 ? "" : "s")
            << (options.front ? " in front of the device list" : " at the end of the device list") << "\n";
  return EXIT_OK;
}

// Four controllers: 0 and 1 on links 2 and 0 (the opposite of their list
// order), 2 served by no link, 3 on link 1 with a location text that does not
// have the usual shape.
int runMixed(const Args& args) {
  // Only --force is accepted, any number of times. Anything else stops the command before the
  // state root is opened.
  bool force = false;
  for (const std::string& arg : args) {
    if (arg != "--force") {
      return usageError("devices mixed: unexpected '" + arg + "'");
    }
    force = true;
  }
  auto session = openSession(false);
  if (!session) {
    return EXIT_FAILED;
  }
  if (session->initialized() && !force) {
    return failure("the state root " + session->root().path().string() +
                   " already holds controllers; add --force to replace them");
  }
  // Creates four controllers, then loads, patches and saves each in turn. A failure partway
  // returns at once, and the controllers saved before it keep their new layout.
  if (!session->initialize(4)) {
    return failure(session->error());
  }
  const struct {
    int link;
    const wchar_t* location;
  } layout[] = {{2, nullptr}, {0, nullptr}, {-1, nullptr}, {1, L"PCI slot 6"}};
  for (int id = 0; id < 4; ++id) {
    qzsim::ControllerState state;
    if (!session->load(id, state)) {
      return failure(session->error());
    }
    state.driver.linkIndex = layout[id].link;
    if (layout[id].location != nullptr) {
      state.device.location = layout[id].location;
    }
    if (!session->save(state)) {
      return failure(session->error());
    }
  }
  std::cout << "Initialized 4 controllers in " << session->root().path().string() << ":\n"
            << "  0  link 2\n  1  link 0\n  2  no link\n  3  link 1, location \"PCI slot 6\"\n";
  return EXIT_OK;
}

int runDevices(const Args& args) {
  if (args.empty()) {
    return usageError("devices takes 'add' or 'mixed'");
  }
  // The subcommand word is dropped, so runAdd and runMixed see their own options starting at index
  // 0.
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "add") {
    return runAdd(rest);
  }
  if (args[0] == "mixed") {
    return runMixed(rest);
  }
  return usageError("devices: unknown '" + args[0] + "' (add, mixed)");
}

Registrar<Command> devices(
    {"devices", "devices add [OPTIONS] | devices mixed [--force]",
     "Adds ordinary devices to the device list, or makes four controllers that exercise the binding.",
     "devices add: --count N, --front (before every other entry), --id ID (repeatable; first one first),\n"
     "  --description TEXT, --friendly-name TEXT | --no-friendly-name, --location TEXT, --driver-version TEXT,\n"
     "  --enumerator NAME (default ROOT), --class NAME (default System), --problem CODE (22: disabled).\n"
     "devices mixed: controllers 0 and 1 on links 2 and 0, controller 2 on no link, controller 3 on link 1\n"
     "  with the location \"PCI slot 6\"; replaces existing controllers only with --force.\n"
     "'qzsim list --all' shows the whole device list.",
     runDevices, 45},
    registerCommand);

} // namespace
} // namespace qzsimtool
