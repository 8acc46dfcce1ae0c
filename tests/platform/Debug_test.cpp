// The debug-output channel: one UTF-8 line per call to QZ6295_DEBUG_LOG.
#include "qz/win32.h"
#include "../common/ChildOutput.h"
#include "../common/ScopedEnv.h"
#include "../common/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a fresh folder and QZ6295_DEBUG_LOG set to its debug.log. The members rely on
// their declaration order: m_log is built from m_dir, and the environment variable is built from
// m_log.
class DebugLog : public ::testing::Test {
protected:
  std::string log() const { return qztest::readBytes(m_log); }

  qztest::TempDir m_dir;
  std::string m_log = (m_dir.path() / "debug.log").string();
  qztest::ScopedEnv m_debugLog{"QZ6295_DEBUG_LOG", m_log.c_str()};
};

TEST_F(DebugLog, EachCallIsOneUtf8Line) {
  OutputDebugStringW(L"[Kelvarine] [DeviceManager] [setDeviceEnable] SetupDiChangeState failed.");
  OutputDebugStringW(L"Gr\u00FC\u00DFe\n");
  // The literal is split before "e" because "\x9Fe" would be read as one hex escape. The expected
  // bytes show the non-ASCII characters as UTF-8, and the second call's own newline is not
  // doubled.
  EXPECT_EQ(log(), "[Kelvarine] [DeviceManager] [setDeviceEnable] SetupDiChangeState failed.\nGr\xC3\xBC\xC3\x9F" "e\n");
}

TEST_F(DebugLog, KeepsTheCallersLastError) {
  // Writing the log file must not replace the error code the caller set before the call.
  SetLastError(ERROR_FILE_NOT_FOUND);
  OutputDebugStringW(L"x");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(DebugLog, UnsetWritesNothing) {
  qztest::ScopedEnv unset("QZ6295_DEBUG_LOG", nullptr);
  OutputDebugStringW(L"nobody listens");
  // Without the variable, no file appears at all, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(m_log));
}

TEST_F(DebugLog, DashMeansStandardError) {
  qztest::ScopedEnv toStandardError("QZ6295_DEBUG_LOG", "-");
  // Only what is written to standard error while the lambda runs is captured and compared.
  const std::string err = qztest::childOutput(qztest::Sink::Pipe, STDERR_FILENO, [] { OutputDebugStringW(L"to stderr"); });
  EXPECT_EQ(err, "to stderr\n");
}

// 8 threads each write 200 lines of 100 letters, with a different letter per thread, so exactly
// 1600 whole lines must come back.
TEST_F(DebugLog, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::wstring line = L"[Kelvarine] [Worker" + std::to_wstring(t) + L"] " + std::wstring(100, L'a' + t);
      for (int i = 0; i < kLines; ++i) {
        OutputDebugStringW(line.c_str());
      }
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  std::istringstream in(log());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    // The search starts at 12, past the first bracketed tag and its space, so it finds the end of
    // the "[WorkerN] " tag.
    const auto close = line.find("] ", 12);
    ASSERT_NE(close, std::string::npos) << line;
    const std::string body = line.substr(close + 2);
    ASSERT_EQ(body.size(), 100u) << line;
    // A line that is whole holds one letter 100 times; a line from two writers mixed together
    // would fail here or on the length check above.
    EXPECT_EQ(body.find_first_not_of(body[0]), std::string::npos) << line;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

} // namespace
