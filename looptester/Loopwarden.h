// Loopwarden's entry: the whole run from the command line to the exit code.
#pragma once

namespace loopwarden {

constexpr int EXIT_PASS = 0;
constexpr int EXIT_NO_NIC = 1;
constexpr int EXIT_OPEN_FAILED = 2;
constexpr int EXIT_TEST_FAILED = -1;

// The other endings that share those values, named for what they mean: a
// command line that runs nothing ends as without a controller, a controller
// another program is testing (or whose test lock cannot be taken) as one
// whose link did not open, and a run stopped by the user or one that could
// not give the controller back what it changed as a failed test.
constexpr int EXIT_COMMAND_LINE_REFUSED = EXIT_NO_NIC;
constexpr int EXIT_DEVICE_BUSY = EXIT_OPEN_FAILED;
constexpr int EXIT_INTERRUPTED = EXIT_TEST_FAILED;
constexpr int EXIT_NOT_RESTORED = EXIT_TEST_FAILED;

} // namespace loopwarden

int wmain(int argc, wchar_t* argv[]);
