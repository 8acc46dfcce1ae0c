// Loopwarden's entry: the whole run from the command line to the exit code.
#pragma once

namespace loopwarden {

constexpr int EXIT_PASS = 0;
constexpr int EXIT_NO_NIC = 1;
constexpr int EXIT_OPEN_FAILED = 2;
constexpr int EXIT_TEST_FAILED = -1;

} // namespace loopwarden

int wmain(int argc, wchar_t* argv[]);
