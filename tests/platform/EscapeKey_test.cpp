// The escape-key poll: what the terminal on standard input holds now, never a
// wait, and "not pressed" without a terminal.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "qz/win32.h"

namespace {

// SetUp keeps a copy of standard input, and TearDown puts it back and closes the terminal's near
// side, so a redirection made in one test does not reach later tests.
class EscapeKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_savedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(m_savedStdin, 0);
  }
  void TearDown() override {
    ::dup2(m_savedStdin, STDIN_FILENO);
    ::close(m_savedStdin);
    // m_master stays -1 unless useTerminal opened a pseudo-terminal.
    if (m_master >= 0) {
      ::close(m_master);
    }
  }

  // Standard input becomes the far side of a new pseudo-terminal.
  bool useTerminal() {
    int slave = -1;
    // When openpty fails, the result is false and the test skips instead of failing.
    if (::openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0) {
      return false;
    }
    ::dup2(slave, STDIN_FILENO);
    ::close(slave);
    return true;
  }

  // The keys are written to the near side of the terminal, so they arrive on standard input as
  // typed input; the short pause gives the terminal time to pass them on.
  void type(const std::string& keys) {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(m_master, keys.data(), keys.size()));
    ::usleep(20000);  // the terminal's line discipline hands the bytes on
  }

  int m_master = -1;

private:
  int m_savedStdin = -1;
};

TEST_F(EscapeKeyTest, NotPressedWithoutATerminal) {
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  ::dup2(null, STDIN_FILENO);
  ::close(null);
  // /dev/null is no terminal, so the poll answers 0.
  EXPECT_EQ(0, GetAsyncKeyState(VK_ESCAPE));
}

TEST_F(EscapeKeyTest, ReportsAnEscapeTypedSinceTheLastQueryOnce) {
  if (!useTerminal()) {
    GTEST_SKIP() << "SKIPPED: no pseudo-terminal on this machine";
  }
  // The first poll returns at once with 0 while nothing is waiting.
  EXPECT_EQ(0, GetAsyncKeyState(VK_ESCAPE)) << "nothing typed yet, and no wait for it";
  type("\x1b");
  EXPECT_NE(0, GetAsyncKeyState(VK_ESCAPE));
  // A single escape is reported once: the next poll gives 0.
  EXPECT_EQ(0, GetAsyncKeyState(VK_ESCAPE));
  type("\x1b[A");  // an arrow key starts with the same byte
  // The escape byte that starts an arrow key's sequence does not count as a press.
  EXPECT_EQ(0, GetAsyncKeyState(VK_ESCAPE));
  type("q");
  EXPECT_EQ(0, GetAsyncKeyState(VK_ESCAPE));
  EXPECT_EQ(0, GetAsyncKeyState('Q')) << "only the escape key is known";

  termios mode{};
  ASSERT_EQ(0, ::tcgetattr(STDIN_FILENO, &mode));
  // After polling, canonical mode and echo are still set, so the poll leaves the terminal's mode
  // as it found it.
  EXPECT_NE(0u, mode.c_lflag & ICANON) << "the terminal is left as it was";
  EXPECT_NE(0u, mode.c_lflag & ECHO);
}

TEST(SystemMessageTest, TextOfACodeEndsAsTheSystemsTextsDo) {
  LPWSTR text = nullptr;
  // With the allocating flag, the function stores a new buffer in text and returns its length
  // without the NUL; the buffer is freed with LocalFree.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                     nullptr);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(std::wstring(L"The system cannot find the file specified.\r\n"), text);
  EXPECT_EQ(std::wcslen(text), length);
  LocalFree(text);

  wchar_t small[8];
  // An 8-character buffer too small for the text gives 0 and ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, 8, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // A code that has no text gives 0 and ERROR_MR_MID_NOT_FOUND.
  EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, small, 8, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND), GetLastError());
}

} // namespace
