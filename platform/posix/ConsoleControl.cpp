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

struct ControlState {
  std::mutex lock;
  std::vector<PHANDLER_ROUTINE> handlers;  // oldest first
  bool ignoreCtrlC = false;
  int signalPipe[2] = {-1, -1};
};

// Never destroyed: a signal may arrive while exit() runs the destructors of
// statics, and the signal thread still serves it then.
ControlState& state() {
  static ControlState* const kept = new ControlState;
  return *kept;
}

void onSignal(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(state().signalPipe[1], &number, 1);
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
    std::lock_guard<std::mutex> lock(state().lock);
    if (event == CTRL_C_EVENT && state().ignoreCtrlC) {
      return true;
    }
    handlers.assign(state().handlers.rbegin(), state().handlers.rend());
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
    const ssize_t n = ::read(state().signalPipe[0], &number, 1);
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
  int* const pipe = state().signalPipe;
  if (pipe[0] >= 0) {
    return true;
  }
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    return false;
  }
  ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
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
  ControlState& control = state();
  std::lock_guard<std::mutex> lock(control.lock);
  if (handler == nullptr) {
    control.ignoreCtrlC = add != FALSE;
    return add == FALSE || hookSignals() ? TRUE : FALSE;
  }
  if (add == FALSE) {
    const auto it = std::find(control.handlers.rbegin(), control.handlers.rend(), handler);
    if (it == control.handlers.rend()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    control.handlers.erase(std::next(it).base());
    return TRUE;
  }
  if (!hookSignals()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  control.handlers.push_back(handler);
  return TRUE;
}
