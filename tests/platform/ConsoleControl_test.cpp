// The console control handlers: SIGINT is Ctrl+C, SIGTERM Ctrl+Break and
// SIGHUP the console's closing; the newest handler is asked first and the
// first that takes the event ends the asking, on a thread other than the one
// the signal interrupted. A closing ends the process whatever the handlers do.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "qz/win32.h"

namespace {

std::atomic<int> g_olderEvents{0};
std::atomic<int> g_newerEvents{0};
std::atomic<bool> g_onOtherThread{false};
std::thread::id g_testThread;

BOOL WINAPI olderHandler(DWORD) {
  ++g_olderEvents;
  return TRUE;
}

// Takes Ctrl+Break only.
BOOL WINAPI newerHandler(DWORD event) {
  ++g_newerEvents;
  g_onOtherThread = std::this_thread::get_id() != g_testThread;
  return event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

bool waitFor(const std::atomic<int>& count, int value) {
  for (int i = 0; i < 1000 && count.load() < value; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return count.load() >= value;
}

TEST(ConsoleControlTest, NewestHandlerFirstOnAThreadOfItsOwn) {
  g_testThread = std::this_thread::get_id();
  ASSERT_TRUE(SetConsoleCtrlHandler(olderHandler, TRUE));
  ASSERT_TRUE(SetConsoleCtrlHandler(newerHandler, TRUE));

  ::raise(SIGTERM);
  ASSERT_TRUE(waitFor(g_newerEvents, 1));
  EXPECT_TRUE(g_onOtherThread);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, g_olderEvents.load()) << "the newer handler took Ctrl+Break";

  ::raise(SIGINT);
  ASSERT_TRUE(waitFor(g_olderEvents, 1)) << "the newer handler passed Ctrl+C on";
  EXPECT_EQ(2, g_newerEvents.load());

  EXPECT_TRUE(SetConsoleCtrlHandler(newerHandler, FALSE));
  EXPECT_TRUE(SetConsoleCtrlHandler(olderHandler, FALSE));
  EXPECT_FALSE(SetConsoleCtrlHandler(olderHandler, FALSE)) << "no longer registered";
}

// Takes the closing and returns at once.
BOOL WINAPI returningHandler(DWORD event) {
  std::fputs(event == CTRL_CLOSE_EVENT ? "closing taken\n" : "other event\n", stderr);
  return TRUE;
}

// Takes the closing and never returns.
BOOL WINAPI holdingHandler(DWORD) {
  std::fputs("holding on\n", stderr);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Each case in a process of its own, so that no earlier handler is still hooked.
TEST(ConsoleControlDeathTest, ClosingEndsTheProcessOnceTheHandlerReturnsOrItsTimeIsUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto closeWith = [](PHANDLER_ROUTINE handler) {
    SetConsoleCtrlHandler(handler, TRUE);
    ::raise(SIGHUP);
    for (;;) {
      ::pause();
    }
  };
  EXPECT_EXIT(closeWith(returningHandler), ::testing::KilledBySignal(SIGHUP), "closing taken");
  EXPECT_EXIT(closeWith(holdingHandler), ::testing::KilledBySignal(SIGHUP), "holding on");
}

// Takes every event; a closing holds the end back, as a handler that still
// restores something does, so that the program ends on its own first.
BOOL WINAPI restoringHandler(DWORD event) {
  if (event == CTRL_CLOSE_EVENT) {
    std::this_thread::sleep_for(std::chrono::seconds(10));
  }
  return TRUE;
}

// Interrupts and closings keep arriving while the program ends: each run ends
// with the program's own status, never a crash of the handlers' thread.
TEST(ConsoleControlDeathTest, SignalsWhileTheProgramEndsLeaveItsExitStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int kStatus = 3;
  const auto exitUnderSignals = [] {
    SetConsoleCtrlHandler(restoringHandler, TRUE);
    std::thread([] {
      for (;;) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
          ::kill(::getpid(), signal);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::exit(kStatus);
  };
  for (int run = 0; run < 40; ++run) {
    EXPECT_EXIT(exitUnderSignals(), ::testing::ExitedWithCode(kStatus), "") << "run " << run;
  }
}

} // namespace
