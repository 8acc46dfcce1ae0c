// clock: the model's time, moved by tests instead of sleeping.
#include <iostream>

#include "ToolCommand.h"

namespace qzsimtool {
namespace {

// Reads the stored offset once, before branching. It then shows the offset, sets it to zero, or
// adds to it. Any other argument shape falls through to the usage message at the end.
int runClock(const Args& args) {
  auto session = openSession();
  if (!session) {
    return EXIT_FAILED;
  }
  const int64_t offset = session->clock().offsetMs();
  if (args.empty() || (args.size() == 1 && args[0] == "show")) {
    std::cout << "offset " << offset << " ms, model time " << session->clock().nowMs() << " ms\n";
    return EXIT_OK;
  }
  if (args.size() == 1 && args[0] == "reset") {
    return session->setClockOffset(0) ? EXIT_OK : failure(session->error());
  }
  uint64_t ms = 0;
  if (args.size() == 2 && args[0] == "advance") {
    // Accepts up to one 365-day year of milliseconds (31,536,000,000). Advance adds to the offset
    // read above, so an offset of 5000 advanced by 250 becomes 5250, and that sum is both stored
    // and printed.
    if (!parseUnsigned(args[1], 1000ull * 60 * 60 * 24 * 365, ms)) {
      return usageError("'" + args[1] + "' is not a number of milliseconds");
    }
    if (!session->setClockOffset(offset + static_cast<int64_t>(ms))) {
      return failure(session->error());
    }
    std::cout << "offset " << offset + static_cast<int64_t>(ms) << " ms\n";
    return EXIT_OK;
  }
  return usageError("clock takes show, advance MS or reset");
}

Registrar<Command> clock({"clock", "clock [show | advance MS | reset]",
                          "Shows or moves the model's time (link and reset delays) for every program.", "", runClock, 70},
                         registerCommand);

} // namespace
} // namespace qzsimtool
