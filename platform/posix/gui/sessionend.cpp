// A termination request (SIGTERM: logout, shutdown, kill) or a hang-up
// (SIGHUP: the terminal the program was started from went away) ends the
// session under a window program here: the program is told on a thread of its
// own, through a pipe that the signal handler writes, and closes its windows.
#include "qz/sessionend.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace qz {
namespace {

// How long the windows have to close before the process ends as the signal
// would have ended it; Windows, too, ends a program that does not end soon
// after its session.
constexpr std::chrono::seconds SESSION_END_ALLOWANCE{5};

int g_signalPipe[2] = {-1, -1};

void onSignal(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
  errno = saved;
}

void endBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  ::kill(::getpid(), signal);
}

void serveSignals(std::function<void()> end) {
  bool ending = false;
  for (;;) {
    char number = 0;
    const ssize_t n = ::read(g_signalPipe[0], &number, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n != 1) {
      return;
    }
    if (!ending) {
      ending = true;
      const int signal = number;
      std::thread([signal] {
        std::this_thread::sleep_for(SESSION_END_ALLOWANCE);
        endBySignal(signal);
      }).detach();
    }
    end();
  }
}

} // namespace

void onSessionEnd(std::function<void()> end) {
  static std::once_flag hooked;
  std::call_once(hooked, [&] {
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) {
      return;
    }
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    std::thread(serveSignals, std::move(end)).detach();
    struct sigaction action{};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    // A program started to outlive its terminal (nohup) keeps ignoring hang-ups.
    struct sigaction hangUp{};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
      ::sigaction(SIGHUP, &action, nullptr);
    }
  });
}

} // namespace qz
