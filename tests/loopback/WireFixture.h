// A virtual wire of the test's own, with the test's main thread inside its
// namespace. The wire needs root; without it the test is skipped, and says so.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "TempSimRoot.h"
#include "VirtualWire.h"

namespace qztest {

constexpr const char* CONTROLLER_ALIAS = "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller";

class WireFixture : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "SKIPPED: the virtual wire needs root (a network namespace of its own); CI runs it as root";
    }
    qzsim::WireSettings settings;
    settings.mac = {0x00, 0x0E, 0xC6, 0x62, 0x95, 0x01};
    settings.alias = CONTROLLER_ALIAS;
    std::string error;
    ASSERT_TRUE(wire.up(settings, nullptr, netns, error)) << error;
    m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_home, 0);
    ASSERT_TRUE(qzsim::VirtualWire::enterNamespace(netns, error)) << error;
  }

  void TearDown() override {
    if (m_home >= 0) {
      ::setns(m_home, CLONE_NEWNET);
      ::close(m_home);
    }
    std::string error;
    EXPECT_TRUE(wire.down(error)) << error;
  }

  qzsim::WireStatus wireStatus() {
    qzsim::WireStatus status;
    std::string error;
    EXPECT_TRUE(wire.status(status, error)) << error;
    return status;
  }

  TempSimRoot root;
  qzsim::VirtualWire wire{root.path()};
  std::string netns;

private:
  int m_home = -1;
};

} // namespace qztest
