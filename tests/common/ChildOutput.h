// Runs a piece of code in a child process whose standard output (or standard
// error) is a pipe or a pseudo-terminal, and returns the bytes it wrote there.
#pragma once
#include <functional>
#include <string>

namespace qztest {

enum class Sink { Pipe, Terminal };

std::string childOutput(Sink sink, int fd, const std::function<void()>& body);

// Whether this machine can give a child a pseudo-terminal.
bool terminalAvailable();

} // namespace qztest
