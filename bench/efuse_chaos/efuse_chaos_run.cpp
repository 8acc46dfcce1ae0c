// A long randomised run of Fuseforge burns on two virtual controllers: MAC
// addresses, subsystem IDs, LED configurations and LED simulations, with bad
// input now and then, driver faults injected (`qzsim fault`) and Fuseforge
// killed (SIGKILL) at random moments of its run. The bad input is what users
// mistype: index texts that name no controller, MAC texts with more after
// the address, misspelt options and options given twice with different
// values, files that give a key twice or hold a NUL byte, LED blocks of
// zeros, a burn beside a command that shows or does something else.
// Near-zero LED blocks, options given twice with one value and controllers
// with a free patch item below a used one are drawn as well.
// After every command it reads both controllers back (`qzsim show`) and
// checks that
// - no eFuse bit was cleared,
// - a burn reported done (exit status 0) reads back,
// - a burn reported failed whose value is in force said that the burn went
//   through and only reading it back failed,
// - a command that failed by itself (no fault, no kill) burned nothing,
// - a burn changed no other value (MAC address, subsystem IDs, the LED block
//   in force, the LED registers in force, the used patch items), and left its
//   own value either as it was or as asked, never a third value,
// - bad input burned nothing anywhere,
// - the other controller did not change at all.
// It prints its figures and, for every violation, the commands that lead to
// it from a fresh root; each run of commands since a fresh root is kept as a
// script in the log folder.
//
//   efuse_chaos_run [--iterations N] [--seed S] [--kill-share P] [--fault-share P] [--log DIR]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "ChaosRun.h"

int main(int argc, char** argv) {
  qzbench::ChaosOptions options;
  options.seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--iterations") {
      options.iterations = std::atoi(value);
    } else if (option == "--seed") {
      options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (option == "--kill-share") {
      options.killShare = std::atof(value);
    } else if (option == "--fault-share") {
      options.faultShare = std::atof(value);
    } else if (option == "--log") {
      options.log = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (options.log.empty()) {
    options.log = std::filesystem::temp_directory_path() / ("efuse-chaos-" + std::to_string(options.seed));
  }
  return qzbench::ChaosRun(options).run();
}
