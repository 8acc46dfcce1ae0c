// The owner of an open descriptor: it closes it once, when it goes or when
// told, hands it on when moved, and leaves a caller's errno alone.
#include "FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using qz::posix::FileDescriptor;

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(FileDescriptor, ClosesWhenItGoes) {
  int fd = -1;
  {
    const FileDescriptor owner(openNull());
    fd = owner.get();
    ASSERT_TRUE(isOpen(fd));
  }
  EXPECT_FALSE(isOpen(fd));
}

TEST(FileDescriptor, AMoveHandsTheDescriptorOn) {
  FileDescriptor first(openNull());
  const int fd = first.get();
  {
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.get(), fd);
    FileDescriptor third(openNull());
    const int replaced = third.get();
    third = std::move(second);
    EXPECT_FALSE(isOpen(replaced));
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(isOpen(fd));
  }
  EXPECT_FALSE(isOpen(fd));
}

TEST(FileDescriptor, CloseReportsItsFailureAndClosesOnce) {
  FileDescriptor owner(openNull());
  EXPECT_EQ(owner.close(), 0);
  EXPECT_FALSE(owner.isOpen());
  EXPECT_EQ(owner.close(), 0);
  // A descriptor closed behind its owner's back fails its close.
  FileDescriptor stale(openNull());
  ::close(stale.get());
  EXPECT_EQ(stale.close(), EBADF);
}

TEST(FileDescriptor, KeepsTheCallersErrnoWhenItGoes) {
  {
    const FileDescriptor owner(openNull());
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC);
}

} // namespace
