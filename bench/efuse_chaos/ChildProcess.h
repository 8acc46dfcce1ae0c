// Runs a program to its end, or kills it (SIGKILL) a given time after its
// start, and gives its exit, its output and how long it ran.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace qzbench {

struct ChildResult {
  int exitCode = -1;     // -1 when the child did not exit by itself
  bool killed = false;   // the SIGKILL found it still running
  bool hung = false;     // it outlived the time limit and was killed for it
  std::string output;    // standard output and error, in order
  double seconds = 0;
};

// args[0] is the program's path. killAfter < 0: let it run (up to limit).
ChildResult runChild(const std::vector<std::string>& args, std::chrono::microseconds killAfter,
                     std::chrono::seconds limit = std::chrono::seconds(120));

} // namespace qzbench
