/*
 * Runs a callback in a forked child whose chosen descriptor is redirected to a pipe or a
 * pseudo-terminal, and returns every byte written there. The child is reaped before returning.
 * Setup failures come back as a bracketed message instead of output. terminalAvailable probes by
 * opening and closing one pseudo-terminal pair.
 */
#include "ChildOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace qztest {

std::string childOutput(Sink sink, int fd, const std::function<void()>& body) {
  int readEnd = -1;
  int writeEnd = -1;
  if (sink == Sink::Terminal) {
    if (::openpty(&readEnd, &writeEnd, nullptr, nullptr, nullptr) != 0) {
      return "<openpty failed>";
    }
    termios mode{};
    ::tcgetattr(writeEnd, &mode);
    // Without OPOST cleared, the terminal would turn each "\n" into "\r\n".
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // keep "\n" as written
    ::tcsetattr(writeEnd, TCSANOW, &mode);
  } else {
    int fds[2];
    if (::pipe(fds) != 0) {
      return "<pipe failed>";
    }
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  // Flushing before fork keeps buffered parent output from being written twice, once by each
  // process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(readEnd);
    ::dup2(writeEnd, fd);
    ::close(writeEnd);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(writeEnd);
  std::string out;
  char chunk[4096];
  // End of stream comes only once every write end is closed, which is why the parent closed its
  // own copy first.
  for (;;) {
    const ssize_t n = ::read(readEnd, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of pipe, or EIO once the terminal's last writer is gone
    }
  }
  ::close(readEnd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

bool terminalAvailable() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return false;
  }
  ::close(master);
  ::close(slave);
  return true;
}

} // namespace qztest
