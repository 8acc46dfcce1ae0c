// A write to a pipe whose reader has gone: Windows fails the write and the
// program goes on, with nothing that ends it. POSIX would end the process by
// SIGPIPE instead, before whatever it still had to give back (a controller in
// a test's state, a lock); the stand-ins answer as Windows does from the
// process's start, so such a write fails with EPIPE.
#include <signal.h>

// Named by the link (platform/CMakeLists.txt), so that every program takes
// this file in, whichever stand-ins it calls.
extern "C" {
extern const bool qz_broken_pipe_writes_fail;
const bool qz_broken_pipe_writes_fail = [] {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
}();
}
