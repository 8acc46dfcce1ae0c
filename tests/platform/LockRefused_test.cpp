// A change that cannot take its lock is not made. The profile write fails as a
// Windows profile write does when it cannot have the file to itself (FALSE and
// an error, the file as it was), and a virtual-controller session fails with
// the reason; neither goes on unlocked, where another writer's change could be
// lost without a word.
#include "qz/win32.h"
#include "../common/TempDir.h"
#include "../common/TempSimRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "StateStore.h"

namespace {

// The errno every flock call fails with while a test arms it; 0: the C library's flock.
std::atomic<int> g_flockRefusal{0};

class FlockRefused {
public:
  explicit FlockRefused(int error) { g_flockRefusal = error; }
  ~FlockRefused() { g_flockRefusal = 0; }
  FlockRefused(const FlockRefused&) = delete;
  FlockRefused& operator=(const FlockRefused&) = delete;
};

} // namespace

// Stands in for the C library's flock in this test program, so a refused lock
// can be shown without a file system that refuses one.
extern "C" int flock(int fd, int operation) {
  if (const int error = g_flockRefusal.load(); error != 0) {
    errno = error;
    return -1;
  }
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}

namespace {

using qztest::readBytes;
using qztest::writeBytes;

TEST(LockRefused, AProfileWriteFailsAndLeavesTheFileAsItWas) {
  qztest::TempDir dir;
  const std::filesystem::path existing = dir.path() / "kept.ini";
  writeBytes(existing, "[LED]\nS0-A00B=0x0001\n");
  const FlockRefused refused(ENOLCK);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(WritePrivateProfileStringW(L"LED", L"S0-A00B", L"0x0002", existing.wstring().c_str()));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(readBytes(existing), "[LED]\nS0-A00B=0x0001\n");

  const std::filesystem::path missing = dir.path() / "new.ini";
  EXPECT_FALSE(WritePrivateProfileStringW(L"LED", L"S0-A00B", L"0x0002", missing.wstring().c_str()));
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a file is not made without the lock either";
}

TEST(LockRefused, AStateRootSessionFailsWithTheReason) {
  qztest::TempSimRoot root;
  const qzsim::StateStore store{qzsim::SimRoot(root.path())};
  const FlockRefused refused(ENOLCK);

  const qzsim::StateStore::Session session = store.open();
  EXPECT_FALSE(session.ok());
  EXPECT_EQ(session.error(), "cannot lock " + (root.path() / ".lock").string() + ": No locks available");
}

// The root's lock file holds the change count, written at every change: a
// link or a second name in its place would have another file written, a
// dangling link one made outside the root. None of them is used.
TEST(LockRefused, AStateRootLockFileThatIsNotItsOwnIsNotUsed) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*plant)(const fs::path& lock, const fs::path& outside);
    const char* reason;
  } cases[] = {
      {"a link to another file", [](const fs::path& lock, const fs::path& outside) {
         writeBytes(outside / "victim", "data\n");
         fs::create_symlink(outside / "victim", lock);
       }, " is a symbolic link, not the root's own lock file"},
      {"a dangling link", [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "made", lock); },
       " is a symbolic link, not the root's own lock file"},
      {"a second name of another file", [](const fs::path& lock, const fs::path& outside) {
         writeBytes(outside / "victim", "data\n");
         fs::create_hard_link(outside / "victim", lock);
       }, " is not a regular file of one name, not the root's own lock file"},
      {"a FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       " is not a regular file of one name, not the root's own lock file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::TempSimRoot root;
    qztest::TempDir outside;
    const fs::path lock = root.path() / ".lock";
    c.plant(lock, outside.path());
    const qzsim::StateStore store{qzsim::SimRoot(root.path())};
    const qzsim::StateStore::Session session = store.openInitialized();
    EXPECT_FALSE(session.ok());
    EXPECT_EQ(session.error(), lock.string() + c.reason);
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    if (fs::exists(outside.path() / "victim")) {
      EXPECT_EQ(readBytes(outside.path() / "victim"), "data\n");
    }
  }
}

} // namespace
