// The virtual wire of one test: built by the real `qzsim wire up` in the
// test's state root, its network namespace entered by the test's thread when
// the test talks to the adapter in this process, and taken down again by
// `qzsim wire down`. A wire needs root (a network namespace of its own);
// without root the test is skipped and says so. As root, a wire that cannot
// be built or taken down fails the test: that is a fault, not a missing feature.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "TempSimRoot.h"
#include "VirtualWire.h"

namespace qztest {

class TestWire {
public:
  TestWire() = default;
  TestWire(const TestWire&) = delete;
  TestWire& operator=(const TestWire&) = delete;
  ~TestWire() { down(); }

  // Whether this process may build a wire; a test that may not is skipped
  // with kNotAllowed: `if (!TestWire::allowed()) GTEST_SKIP() << TestWire::kNotAllowed;`
  static bool allowed() { return ::geteuid() == 0; }
  static constexpr const char* kNotAllowed =
      "SKIPPED: the virtual wire needs root (a network namespace of its own); CI runs it as root";

  // `qzsim wire up` (for the given controller, or every one); what it printed.
  // Its first line names the namespace.
  std::string up(const std::string& controller = "") {
    std::string out;
    const int status = runCommand(qzsim("wire up" + (controller.empty() ? "" : " " + controller)), out, true);
    EXPECT_EQ(0, status) << "qzsim wire up " << controller << ": " << out;
    if (status == 0) {
      m_netns = out.substr(0, out.find('\n'));
    }
    return out;
  }

  // Moves the calling thread into the wire's namespace until down().
  bool enter(std::string& error) {
    m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_home < 0) {
      error = "cannot open /proc/self/ns/net";
      return false;
    }
    return qzsim::VirtualWire::enterNamespace(m_netns, error);
  }

  // Back to the thread's own namespace, then `qzsim wire down`.
  void down() {
    if (m_home >= 0) {
      ::setns(m_home, CLONE_NEWNET);
      ::close(m_home);
      m_home = -1;
    }
    if (!m_netns.empty()) {
      std::string out;
      EXPECT_EQ(0, runCommand(qzsim("wire down"), out, true)) << "qzsim wire down: " << out;
      m_netns.clear();
    }
  }

  // The wire went down without down() (the test took it down, or it took
  // itself down): nothing is left to take down.
  void wentDown() { m_netns.clear(); }

  const std::string& netns() const { return m_netns; }

private:
  static std::string qzsim(const std::string& arguments) { return std::string(QZ_BIN_DIR) + "/qzsim " + arguments; }

  std::string m_netns;
  int m_home = -1;
};

} // namespace qztest
