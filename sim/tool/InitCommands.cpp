// init and reset: a state root with factory-fresh controllers.
#include <iostream>

#include "ToolCommand.h"

namespace qzsimtool {
namespace {

// The most controllers --controllers accepts. Zero is allowed too.
constexpr uint64_t MAX_CONTROLLERS = 64;

int runInit(const Args& args) {
  uint64_t count = 1;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--controllers") {
      // A number must follow. i is then advanced past it so the loop does not read it as an
      // option.
      if (i + 1 >= args.size() || !parseUnsigned(args[i + 1], MAX_CONTROLLERS, count)) {
        return usageError("--controllers takes a number from 0 to " + std::to_string(MAX_CONTROLLERS));
      }
      ++i;
    } else {
      return usageError("init: unexpected '" + args[i] + "'");
    }
  }
  auto session = openSession(false);
  if (!session) {
    return EXIT_FAILED;
  }
  // An existing root is left as it is unless --force is given.
  if (session->initialized() && !force) {
    return failure("the state root " + session->root().path().string() +
                   " already holds controllers; add --force to replace them with factory-fresh ones");
  }
  if (!session->initialize(static_cast<int>(count))) {
    return failure(session->error());
  }
  std::cout << "Initialized " << count << " factory-fresh controller" << (count == 1 ? "" : "s") << " in "
            << session->root().path().string() << "\n";
  return EXIT_OK;
}

int runReset(const Args& args) {
  if (!args.empty()) {
    return usageError("reset takes no arguments");
  }
  auto session = openSession(false);
  if (!session) {
    return EXIT_FAILED;
  }
  // Keeps the current controller count; for example, three controllers become three fresh ones. A
  // root that was never initialized gets one controller.
  const int count = session->initialized() ? static_cast<int>(session->controllerIds().size()) : 1;
  if (!session->initialize(count)) {
    return failure(session->error());
  }
  std::cout << "Reset " << count << " controller" << (count == 1 ? "" : "s") << " to factory-fresh in "
            << session->root().path().string() << "\n";
  return EXIT_OK;
}

Registrar<Command> init({"init", "init [--controllers N] [--force]",
                         "Creates the state root with N factory-fresh controllers (default 1).",
                         "Controller n answers on device link n (none from 20 on), at PCI bus 3+n.\n"
                         "An existing root is kept unless --force is given.\n"
                         "Programs create a root with one controller on first use by themselves.",
                         runInit, 10},
                        registerCommand);
Registrar<Command> reset({"reset", "reset",
                          "Returns every controller to factory-fresh (same count); clears faults and the clock.", "",
                          runReset, 20},
                         registerCommand);

} // namespace
} // namespace qzsimtool
