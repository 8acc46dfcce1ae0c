// A virtual controller and its virtual wire, both of the test's own, built
// with the real `qzsim` tool, with the test's main thread inside the wire's
// namespace. The wire needs root; without it the test is skipped, and says so.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ControllerState.h"
#include "ScopedEnv.h"
#include "SimText.h"
#include "StateStore.h"
#include "TempSimRoot.h"
#include "VirtualWire.h"

namespace qztest {

// The reflector is a process of its own: on a loaded machine an echo can take
// longer than the helper's 1 ms read timeout, which would turn a sound run
// into lost frames. Waiting longer changes no verdict. The floor is read at a
// program's first capture, so it is set for the whole test program, from
// before its first test.
inline const ScopedEnv captureTimeoutFloor{"QZ6295_CAPTURE_TIMEOUT_FLOOR_MS", "20"};

class WireFixture : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "SKIPPED: the virtual wire needs root (a network namespace of its own); CI runs it as root";
    }
    const std::string out = buildWires();
    if (HasFailure()) {
      return;
    }
    netns = out.substr(0, out.find('\n'));
    controllerName = readControllerName();
    m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_home, 0);
    std::string error;
    ASSERT_TRUE(qzsim::VirtualWire::enterNamespace(netns, error)) << error;
  }

  void TearDown() override {
    if (m_home >= 0) {
      ::setns(m_home, CLONE_NEWNET);
      ::close(m_home);
    }
    if (!netns.empty()) {
      std::string out;
      EXPECT_EQ(0, runCommand(qzsim("wire down"), out, true)) << out;
    }
  }

  // Builds the test's wires; what the last `qzsim wire up` printed.
  virtual std::string buildWires() { return wireUp("0"); }

  std::string wireUp(const std::string& controller) {
    std::string out;
    EXPECT_EQ(0, runCommand(qzsim("wire up " + controller), out, true)) << out;
    return out;
  }

  static std::string qzsim(const std::string& arguments) { return std::string(QZ_BIN_DIR) + "/qzsim " + arguments; }

  // A `qzsim` command that must succeed.
  void sim(const std::string& arguments) {
    std::string out;
    ASSERT_EQ(0, runCommand(qzsim(arguments), out, true)) << "qzsim " << arguments << ": " << out;
  }

  qzsim::WireStatus wireStatus(int controller = 0) {
    qzsim::WireStatus status;
    std::string error;
    EXPECT_TRUE(qzsim::VirtualWire(root.path(), controller).status(status, error)) << error;
    return status;
  }

  std::string readControllerName(int controller = 0) {
    qzsim::StateStore store{qzsim::SimRoot(root.path())};
    auto session = store.openInitialized();
    qzsim::ControllerState state;
    EXPECT_TRUE(session.load(controller, state)) << session.error();
    const qzsim::DeviceEntry entry = state.listEntry();
    return qzsim::toUtf8(entry.friendlyName.value_or(entry.description));
  }

  TempSimRoot root;
  std::string netns;
  std::string controllerName;  // the adapter's description on the wire

private:
  int m_home = -1;
};

// The wire with the controller's port in a loopback plug that links at once,
// and the system's fixed waits on the model's clock: the set-up of every test
// that sends frames through the controller and back.
class LoopbackPlugFixture : public WireFixture {
protected:
  void SetUp() override {
    WireFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    sim("set 0 link-delay 0");
    sim("set 0 cable loopback");
  }

private:
  ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
};

} // namespace qztest
