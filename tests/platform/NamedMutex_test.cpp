// Named mutexes answer as Windows' do: owned per thread and recursively,
// shared by every process on one state root, and handed over as abandoned
// when their owner's process dies holding them.
#include "qz/win32.h"
#include "../common/TempDir.h"
#include "../common/TempSimRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const wchar_t* NAME = L"Global\\Kelvarine-test-mutex";

class NamedMutex : public ::testing::Test {
protected:
  void TearDown() override {
    if (m_child > 0) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
  }

  // A process that takes the mutex and then, told so, lets it go and ends;
  // returns once it holds the mutex.
  void startHolder() {
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(m_letGo), 0);
    m_child = ::fork();
    ASSERT_GE(m_child, 0);
    if (m_child == 0) {
      const HANDLE mutex = CreateMutexW(nullptr, FALSE, NAME);
      const char taken = WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0 ? 'y' : 'n';
      (void)::write(held[1], &taken, 1);
      char go = 0;
      (void)::read(m_letGo[0], &go, 1);
      ReleaseMutex(mutex);
      ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(held[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
  }

  void letGo() {
    const char go = 'g';
    ASSERT_EQ(::write(m_letGo[1], &go, 1), 1);
    ASSERT_EQ(::waitpid(m_child, nullptr, 0), m_child);
    m_child = -1;
  }

  qztest::TempSimRoot root;
  pid_t m_child = -1;
  int m_letGo[2] = {-1, -1};
};

TEST_F(NamedMutex, IsOwnedByItsThreadAsOftenAsItWaited) {
  const HANDLE first = CreateMutexW(nullptr, FALSE, NAME);
  ASSERT_NE(first, nullptr);
  const HANDLE second = CreateMutexW(nullptr, FALSE, NAME);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  std::thread([&] {
    EXPECT_EQ(WaitForSingleObject(second, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  }).join();
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  std::thread([&] {
    EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(first));
  }).join();
  CloseHandle(first);
  CloseHandle(second);
}

TEST_F(NamedMutex, ANameWithABackslashOfItsOwnIsRefused) {
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"Global\\a\\b"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(NamedMutex, AnotherProcessWaitsForTheHolderToLetGo) {
  startHolder();
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, NAME);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  letGo();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST_F(NamedMutex, AHolderKilledWhileHoldingLeavesItAbandonedOnce) {
  startHolder();
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, NAME);
  ASSERT_NE(mutex, nullptr);
  std::thread killer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(m_child, SIGKILL);
  });
  EXPECT_EQ(WaitForSingleObject(mutex, 60000), static_cast<DWORD>(WAIT_ABANDONED));
  killer.join();
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// The lock file behind a name, in the state root's objects folder.
constexpr const char* LOCK_FILE = "mutex-Kelvarine-test-mutex";

// A lock file is emptied and written by its holder, and the state root may be
// one that others can write: what sits where it goes and is not the root's
// own regular file is refused (access denied, as Windows refuses a name taken
// by an object the caller may not use), and nothing outside the root is made,
// emptied or written, neither at the refusal nor at a later try.
TEST_F(NamedMutex, ALockFileThatIsNotTheRootsOwnIsRefused) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& objects, const fs::path& outside)> plant;
  };
  const auto victim = [](const fs::path& outside) {
    std::ofstream(outside / "victim") << "data\n";
    return outside / "victim";
  };
  const Case cases[] = {
      {"a link to another file",
       [&](const fs::path& objects, const fs::path& outside) {
         fs::create_directories(objects);
         fs::create_symlink(victim(outside), objects / LOCK_FILE);
       }},
      {"a dangling link",
       [](const fs::path& objects, const fs::path& outside) {
         fs::create_directories(objects);
         fs::create_symlink(outside / "made", objects / LOCK_FILE);
       }},
      {"the objects folder a link", [](const fs::path& objects, const fs::path& outside) {
         fs::create_directory_symlink(outside, objects);
       }},
      {"the objects folder a dangling link", [](const fs::path& objects, const fs::path& outside) {
         fs::create_directory_symlink(outside / "made", objects);
       }},
      {"the objects folder a file", [](const fs::path& objects, const fs::path&) { std::ofstream(objects) << "x"; }},
      {"a directory where the lock file goes",
       [](const fs::path& objects, const fs::path&) { fs::create_directories(objects / LOCK_FILE); }},
      {"a FIFO where the lock file goes",
       [](const fs::path& objects, const fs::path&) {
         fs::create_directories(objects);
         ASSERT_EQ(::mkfifo((objects / LOCK_FILE).c_str(), 0600), 0);
       }},
      {"a second name of another file",
       [&](const fs::path& objects, const fs::path& outside) {
         fs::create_directories(objects);
         fs::create_hard_link(victim(outside), objects / LOCK_FILE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qztest::TempSimRoot stateRoot;
    const qztest::TempDir outside;
    c.plant(stateRoot.path() / "objects", outside.path());
    for (int attempt = 0; attempt < 2; ++attempt) {
      SetLastError(ERROR_SUCCESS);
      EXPECT_EQ(CreateMutexW(nullptr, TRUE, NAME), nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    if (fs::exists(outside.path() / "victim")) {
      std::ifstream in(outside.path() / "victim");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data\n");
    }
  }
}

// A missing objects folder is made, and its lock file with it.
TEST_F(NamedMutex, TheObjectsFolderAndTheLockFileAreMadeWhenMissing) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, NAME);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  struct stat status {};
  ASSERT_EQ(::lstat((root.path() / "objects" / LOCK_FILE).c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

} // namespace
