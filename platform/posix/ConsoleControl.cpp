// SetConsoleCtrlHandler on POSIX: the console's interrupts and its closing are
// signals here.
#include "qz/win32.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<PHANDLER_ROUTINE> g_handlers;  // oldest first
bool g_ignoreCtrlC = false;
int g_signalPipe[2] = {-1, -1};

void onSignal(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
  errno = saved;
}

// How long Windows lets the handlers of a close event run before it ends the process.
constexpr std::chrono::seconds CLOSE_EVENT_ALLOWANCE{5};

DWORD eventOf(int signal) {
  switch (signal) {
  case SIGINT: return CTRL_C_EVENT;
  case SIGHUP: return CTRL_CLOSE_EVENT;
  default: return CTRL_BREAK_EVENT;
  }
}

// True when a handler took the event (or Ctrl+C is ignored).
bool dispatch(DWORD event) {
  std::vector<PHANDLER_ROUTINE> handlers;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (event == CTRL_C_EVENT && g_ignoreCtrlC) {
      return true;
    }
    handlers.assign(g_handlers.rbegin(), g_handlers.rend());
  }
  return std::any_of(handlers.begin(), handlers.end(), [&](PHANDLER_ROUTINE handler) { return handler(event) != FALSE; });
}

// The signal's own ending, as without any handler.
void endBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  ::kill(::getpid(), signal);
}

// The console is gone: the handlers get their time to clean up, and then the
// process ends whatever they answered.
void closeConsole() {
  std::thread([] {
    std::this_thread::sleep_for(CLOSE_EVENT_ALLOWANCE);
    endBySignal(SIGHUP);
  }).detach();
  dispatch(CTRL_CLOSE_EVENT);
  endBySignal(SIGHUP);
}

void serveSignals() {
  for (;;) {
    char number = 0;
    const ssize_t n = ::read(g_signalPipe[0], &number, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n != 1) {
      return;
    }
    const int signal = number;
    if (signal == SIGHUP) {
      closeConsole();
    } else if (!dispatch(eventOf(signal))) {
      endBySignal(signal);
    }
  }
}

bool hookSignals() {
  if (g_signalPipe[0] >= 0) {
    return true;
  }
  if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) {
    return false;
  }
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  std::thread(serveSignals).detach();
  struct sigaction action{};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // A program started to outlive its terminal (nohup) keeps ignoring hang-ups.
  struct sigaction hangUp{};
  if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
    ::sigaction(SIGHUP, &action, nullptr);
  }
  return true;
}

} // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (handler == nullptr) {
    g_ignoreCtrlC = add != FALSE;
    return add == FALSE || hookSignals() ? TRUE : FALSE;
  }
  if (add == FALSE) {
    const auto it = std::find(g_handlers.rbegin(), g_handlers.rend(), handler);
    if (it == g_handlers.rend()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    g_handlers.erase(std::next(it).base());
    return TRUE;
  }
  if (!hookSignals()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  g_handlers.push_back(handler);
  return TRUE;
}
