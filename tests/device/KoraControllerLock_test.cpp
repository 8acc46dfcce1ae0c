// A controller's named locks, the test lock and the burn lock: their names,
// which other programs' copies must find, and the one holder behind both.
#include "KoraBurnLock.h"
#include "KoraTestLock.h"
#include "../common/TempSimRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

struct NameCase {
  const char* name;
  std::wstring made;
  std::wstring expected;
};

class ControllerLockName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ControllerLockName, IsTheOneEveryProgramMakes) { EXPECT_EQ(GetParam().made, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Names, ControllerLockName,
    ::testing::Values(
        NameCase{"test_by_location", KoraTestLock::nameFor(3, 0x41), L"Global\\Kelvarine-QZ6295-loopback-test-03-41"},
        // Device in bits 4:0 of the devfn byte, function in bits 7:5.
        NameCase{"test_by_location_text", KoraTestLock::nameForLocation(L"PCI bus 3, device 1, function 2"),
                 L"Global\\Kelvarine-QZ6295-loopback-test-03-41"},
        NameCase{"test_by_no_location", KoraTestLock::nameForLocation(L"on the desk"), L""},
        NameCase{"test_by_link", KoraTestLock::nameForLink(L"\\\\.\\KoraGmac0"),
                 L"Global\\Kelvarine-QZ6295-loopback-test-KoraGmac0"},
        NameCase{"aspm_mark_by_location", KoraTestLock::nameFor(3, 0, KoraTestLock::Object::AspmOff),
                 L"Global\\Kelvarine-QZ6295-loopback-aspm-off-03-00"},
        NameCase{"aspm_mark_by_link", KoraTestLock::nameForLink(L"\\\\.\\KoraGmac0", KoraTestLock::Object::AspmOff),
                 L"Global\\Kelvarine-QZ6295-loopback-aspm-off-KoraGmac0"},
        NameCase{"burn_by_location", KoraBurnLock::nameFor(0x1F, 0xFF), L"Global\\Kelvarine-QZ6295-eFuse-burn-1F-FF"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

class ControllerLockHolder : public ::testing::Test {
protected:
  // Holds the lock on a thread of its own until the returned promise is kept.
  std::thread holdElsewhere(const std::wstring& name, std::promise<void>& letGo) {
    std::promise<void> held;
    std::thread holder([&name, &held, &letGo] {
      const KoraTestLock lock(name);
      held.set_value();
      letGo.get_future().wait();
    });
    held.get_future().wait();
    return holder;
  }

  qztest::TempSimRoot root;
  const std::wstring name = KoraTestLock::nameFor(3, 0);
};

// Both names wait for another holder and are then refused; a test lock's
// wait also ends, soon, when its stop is set.
TEST_F(ControllerLockHolder, AnotherHolderMakesItBusyOrStopsTheWait) {
  std::promise<void> letGo;
  std::thread holder = holdElsewhere(name, letGo);
  EXPECT_EQ(KoraTestLock(name, 120).state(), KoraTestLock::State::Busy);
  EXPECT_EQ(KoraBurnLock(name, 120).status(), RESULT_BURN_BUSY);
  std::atomic<bool> stop{false};
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(KoraTestLock(name, 60000, &stop).state(), KoraTestLock::State::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  stopper.join();
  letGo.set_value();
  holder.join();
  const KoraBurnLock free(name, 0);
  EXPECT_EQ(free.status(), RESULT_OK);
  EXPECT_FALSE(free.abandoned());
}

// The lock is the thread's once taken: a second hold of the same name goes
// through and is not the first; a nameless lock holds nothing and counts so.
TEST_F(ControllerLockHolder, HoldsOfOneThreadAreCounted) {
  for (const std::wstring& lockName : {name, std::wstring()}) {
    const KoraBurnLock outer(lockName);
    const KoraBurnLock inner(lockName, 0);
    EXPECT_TRUE(outer.held() && inner.held());
    EXPECT_TRUE(outer.newlyTaken());
    EXPECT_FALSE(inner.newlyTaken());
  }
}

// A holder in another process: it dies holding the lock, or ends its hold
// keeping the lock to its end, or lets go.
enum class Ending { Dies, Keeps, LetsGo };

void holdInAChild(const std::wstring& name, Ending ending) {
  const pid_t child = ::fork();
  if (child == 0) {
    bool held = false;
    {
      KoraTestLock lock(name, 0);
      held = lock.held();
      if (ending == Ending::Dies) {
        ::_exit(held ? 0 : 1);
      }
      if (ending == Ending::Keeps) {
        lock.keepToTheEnd();
      }
    }
    ::_exit(held ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A holder that died holding the lock, or kept it to its end, leaves it
// abandoned for the next one, whichever name takes it, and only for that
// one; one that let go leaves it free.
TEST_F(ControllerLockHolder, LockNotLetGoComesBackAbandonedOnce) {
  for (const Ending ending : {Ending::Dies, Ending::Keeps, Ending::LetsGo}) {
    holdInAChild(name, ending);
    {
      const KoraBurnLock next(name, 0);
      EXPECT_EQ(next.status(), RESULT_OK);
      EXPECT_EQ(next.abandoned(), ending != Ending::LetsGo);
    }
    const KoraTestLock after(name, 0);
    EXPECT_TRUE(after.held());
    EXPECT_FALSE(after.abandoned());
  }
}

} // namespace
