// The counter block follows what the virtual wire carried: driver and MAC
// counts always, the PHY UTP classes only while the checker was on. The wire's
// control block is laid out by hand here, so no root and no namespace are needed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "ControllerState.h"
#include "TempSimRoot.h"
#include "VirtualWire.h"
#include "WireControl.h"
#include "WireTraffic.h"

namespace {

using qzsim::WireTraffic;

class WireTrafficTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::filesystem::path file = qzsim::VirtualWire(root.path()).controlFile();
    std::filesystem::create_directories(file.parent_path());
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(m_fd, 0);
    ASSERT_EQ(::ftruncate(m_fd, sizeof(qzsim::WireControl)), 0);
    void* mapped = ::mmap(nullptr, sizeof(qzsim::WireControl), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    control = new (mapped) qzsim::WireControl{};
    std::strcpy(control->controllerInterface, "kora0");
    control->size = sizeof(qzsim::WireControl);
    control->magic = qzsim::WireControl::MAGIC;
  }
  void TearDown() override {
    if (control != nullptr) {
      ::munmap(control, sizeof(qzsim::WireControl));
    }
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }

  static std::vector<uint8_t> frame(int length, uint8_t firstDestinationByte, uint8_t otherDestinationBytes = 0x11) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    bytes[0] = firstDestinationByte;
    std::fill(bytes.begin() + 1, bytes.begin() + 6, otherDestinationBytes);
    return bytes;
  }
  void sent(const std::vector<uint8_t>& f, int times = 1) {
    for (int i = 0; i < times; ++i) {
      control->traffic.countSent(f.data(), static_cast<int>(f.size()));
    }
  }
  void received(const std::vector<uint8_t>& f, bool damaged = false, int times = 1) {
    for (int i = 0; i < times; ++i) {
      control->traffic.countReceived(f.data(), static_cast<int>(f.size()), damaged);
    }
  }

  qztest::TempSimRoot root;
  qzsim::WireControl* control = nullptr;
  qzsim::ControllerState state = qzsim::ControllerState::factory(0);

private:
  int m_fd = -1;
};

TEST(WireTrafficClasses, KindFromTheDestinationAndSizeAsOnCopper) {
  const uint8_t unicast[6] = {0x00, 0xC4, 0xE7, 0x62, 0x95, 0x10};
  const uint8_t multicast[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
  const uint8_t broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(WireTraffic::kindOf(unicast, 6), WireTraffic::Unicast);
  EXPECT_EQ(WireTraffic::kindOf(multicast, 6), WireTraffic::Multicast);
  EXPECT_EQ(WireTraffic::kindOf(broadcast, 6), WireTraffic::Broadcast);
  // Short frames are padded to 60 bytes; 4 bytes of check sequence follow.
  EXPECT_EQ(WireTraffic::sizeClassOf(42), WireTraffic::Normal);
  EXPECT_EQ(WireTraffic::sizeClassOf(1514), WireTraffic::Normal);
  EXPECT_EQ(WireTraffic::sizeClassOf(1515), WireTraffic::Long);
}

TEST_F(WireTrafficTest, DriverAndMacCountEveryFrameAndUtpOnlyWhileTheCheckerIsOn) {
  sent(frame(100, 0x00), 3);
  sent(frame(42, 0xFF, 0xFF));
  sent(frame(2000, 0x01));
  received(frame(100, 0x00), false, 2);
  received(frame(100, 0x00), true);
  qzsim::foldWireTraffic(root.path(), 0, state);
  const qzsim::CounterModel& c = state.counters;
  EXPECT_EQ(c.u64(48), 3u);     // TX unicast packages
  EXPECT_EQ(c.u64(56), 300u);   // TX unicast bytes
  EXPECT_EQ(c.u64(64), 1u);     // TX multicast
  EXPECT_EQ(c.u64(72), 2000u);
  EXPECT_EQ(c.u64(80), 1u);     // TX broadcast
  EXPECT_EQ(c.u64(88), 42u);
  EXPECT_EQ(c.u64(0), 2u);      // RX unicast: the damaged echo is not a good frame
  EXPECT_EQ(c.u64(8), 200u);
  EXPECT_EQ(c.u64(104), 5u);    // MAC good TX
  EXPECT_EQ(c.u64(112), 2u);    // MAC good RX unicast
  EXPECT_EQ(c.u32(168), 1u);    // MAC RX CRC errors
  for (size_t offset = 264; offset < 344; offset += 4) {
    EXPECT_EQ(c.u32(offset), 0u) << offset;
  }

  // Counted once: the wire's tallies were taken.
  qzsim::foldWireTraffic(root.path(), 0, state);
  EXPECT_EQ(c.u64(48), 3u);

  state.driver.utpChecker = true;
  sent(frame(100, 0x00), 2);
  sent(frame(2000, 0x00));
  received(frame(100, 0x00), false, 2);
  received(frame(1600, 0x00), true);
  qzsim::foldWireTraffic(root.path(), 0, state);
  EXPECT_EQ(c.u64(304), 2u);  // TX good 64-1518
  EXPECT_EQ(c.u64(312), 1u);  // TX good >1518
  EXPECT_EQ(c.u64(320), 0u);  // TX good <64
  EXPECT_EQ(c.u64(264), 2u);  // RX good 64-1518
  EXPECT_EQ(c.u32(292), 1u);  // RX error >1518
  EXPECT_EQ(c.u64(48), 6u);
  EXPECT_EQ(c.u32(168), 2u);
}

TEST_F(WireTrafficTest, AnotherControllersWireOrNoWireChangesNothing) {
  sent(frame(100, 0x00));
  qzsim::foldWireTraffic(root.path(), 1, state);
  EXPECT_EQ(state.counters.u64(48), 0u);
  std::filesystem::remove(qzsim::VirtualWire(root.path()).controlFile());
  qzsim::foldWireTraffic(root.path(), 0, state);
  EXPECT_EQ(state.counters.u64(48), 0u);
}

} // namespace
