// qzsim: sets up, shows and changes the virtual controllers.
#include <algorithm>
#include <iostream>

#include "SimRoot.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

void printHelp() {
  std::vector<Command> sorted = commands();
  // stable_sort keeps the registration order of commands with equal `order`. With order 1000, help
  // comes after every command ranked lower.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.order < b.order; });
  std::cout << "Usage: qzsim COMMAND [ARGS]\n"
               "Sets up, shows and changes the virtual QZ6295 controllers.\n"
               "State root: "
            << qzsim::SimRoot::defaultPath().string()
            << " (QZ6295_SIM_ROOT, else $XDG_STATE_HOME/qz6295-sim, else ~/.local/state/qz6295-sim)\n\nCommands:\n";
  // Usage and summary on lines of their own: usages differ too much in length for columns.
  for (const Command& c : sorted) {
    std::cout << "  " << c.usage << "\n      " << c.summary << "\n";
  }
  std::cout << "\n'qzsim help COMMAND' gives the details of one command.\n"
               "Exit status: 0 done, 1 the state cannot be used, 2 bad input.\n";
}

int printCommandHelp(const std::string& name) {
  for (const Command& c : commands()) {
    if (c.name == name) {
      std::cout << "Usage: qzsim " << c.usage << "\n" << c.summary << "\n";
      if (!c.details.empty()) {
        std::cout << "\n" << c.details;
        // Details without a final newline get one, so moreDetails output starts on its own line.
        if (c.details.back() != '\n') {
          std::cout << "\n";
        }
      }
      if (c.moreDetails) {
        std::cout << c.moreDetails();
      }
      return EXIT_OK;
    }
  }
  // For an unknown name, the result is usageError's exit status.
  return usageError("unknown command '" + name + "'");
}

Registrar<Command> helpCommand(
    {"help", "help [COMMAND]", "Shows this help, or the details of one command.", "",
     [](const Args& args) {
       if (args.empty()) {
         printHelp();
         return EXIT_OK;
       }
       // More than one argument is a usage error.
       return args.size() == 1 ? printCommandHelp(args[0]) : usageError("help takes at most one command");
     },
     1000},
    registerCommand);

} // namespace
} // namespace qzsimtool

int main(int argc, char** argv) {
  using namespace qzsimtool;
  const Args all(argv + 1, argv + argc);
  if (all.empty()) {
    return usageError("no command given");
  }
  // -h and --help count here only as the first argument; after a command name, only --help is
  // recognised.
  if (all[0] == "--help" || all[0] == "-h") {
    printHelp();
    return EXIT_OK;
  }
  for (const Command& command : commands()) {
    // The first registered command with a matching name wins.
    if (command.name == all[0]) {
      const Args rest(all.begin() + 1, all.end());
      // --help anywhere among the arguments shows the command's help instead of running it, so no
      // command ever receives a literal "--help".
      if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        return printCommandHelp(command.name);
      }
      return command.run(rest);
    }
  }
  return usageError("unknown command '" + all[0] + "'");
}
