// A virtual controller and its virtual wire, both of the test's own, built
// with the real `qzsim` tool, with the test's main thread inside the wire's
// namespace. The wire needs root; without it the test is skipped, and says so.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ControllerState.h"
#include "ScopedEnv.h"
#include "SimText.h"
#include "StateStore.h"
#include "TempSimRoot.h"
#include "TestWire.h"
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
    if (!TestWire::allowed()) {
      GTEST_SKIP() << TestWire::kNotAllowed;
    }
    buildWires();
    if (HasFailure()) {
      return;
    }
    controllerName = readControllerName();
    std::string error;
    ASSERT_TRUE(wire.enter(error)) << error;
  }

  void TearDown() override { wire.down(); }

  // Builds the test's wires; the namespace is the last one's.
  virtual void buildWires() { wireUp("0"); }

  std::string wireUp(const std::string& controller) { return wire.up(controller); }

  const std::string& netns() const { return wire.netns(); }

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
  TestWire wire;
  std::string controllerName;  // the adapter's description on the wire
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
