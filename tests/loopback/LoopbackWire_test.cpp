// The capture wrapper and the loopback helper on the virtual wire: real
// libpcap on a veth pair whose far end reflects the frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EthernetLoopbackHelper.h"
#include "NpcapHelper.h"
#include "WireFixture.h"
#include "qz/random.h"

namespace {

using qztest::CONTROLLER_ALIAS;

// Keeps the round's fixed 10 ms waits out of the tests.
class WireLoopbackHelper : public EthernetLoopbackHelper {
protected:
  void pause(uint32_t) override {}
};

class LoopbackWireTest : public qztest::WireFixture {
protected:
  void SetUp() override {
    WireFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    qz::crtSrand(1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, helper.initialize());
    listing = testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    helper.uninitialize();
    WireFixture::TearDown();
  }

  LoopbackResult run(uint32_t frames, uint32_t maxRetries) {
    testing::internal::CaptureStdout();
    const LoopbackResult result = helper.startLoopback(CONTROLLER_ALIAS, frames, 1, maxRetries);
    output = testing::internal::GetCapturedStdout();
    return result;
  }

  WireLoopbackHelper helper;
  std::string listing;
  std::string output;
};

TEST_F(LoopbackWireTest, AdapterIsListedWithTheControllersNameAsDescription) {
  EXPECT_NE(std::string::npos, listing.find(std::string(" : ") + CONTROLLER_ALIAS + "\n")) << listing;
  EXPECT_EQ(0u, listing.find("Network Device 1 : ")) << listing;
}

TEST_F(LoopbackWireTest, EveryFrameComesBackAndPasses) {
  EXPECT_EQ(LOOPBACK_PASS, run(200, 100)) << output;
  EXPECT_EQ(200u, wireStatus().framesReflected);
}

struct WireCase {
  const char* what;
  qzsim::WireMode mode;
  int32_t corruptOffset;
  uint32_t corruptNext;
  uint32_t foreignPerFrame;
  uint32_t frames;
  uint32_t maxRetries;
  LoopbackResult result;
};

class LoopbackWireCaseTest : public LoopbackWireTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(LoopbackWireCaseTest, EndsAsTheWireDecides) {
  const WireCase c = GetParam();
  std::string error;
  ASSERT_TRUE(wire.setMode(c.mode, error)) << error;
  ASSERT_TRUE(wire.setCorruptOffset(c.corruptOffset, error)) << error;
  ASSERT_TRUE(wire.corruptNext(c.corruptNext, error)) << error;
  ASSERT_TRUE(wire.setForeignPerFrame(c.foreignPerFrame, error)) << error;
  EXPECT_EQ(c.result, run(c.frames, c.maxRetries)) << c.what << "\n" << output.substr(0, 400);
}

using qzsim::WireMode;
INSTANTIATE_TEST_SUITE_P(
    Faults, LoopbackWireCaseTest,
    ::testing::Values(
        WireCase{"reflection stopped, link up", WireMode::Open, -1, 0, 0, 5, 100, LOOPBACK_TIMEOUT},
        WireCase{"every echo changed in the payload", WireMode::Corrupt, 50, 0, 0, 5, 100, LOOPBACK_TIMEOUT},
        WireCase{"one changed echo costs a retry", WireMode::Reflect, 50, 1, 0, 5, 0, LOOPBACK_MISMATCH},
        WireCase{"every echo changed in the IP checksum", WireMode::Corrupt, 24, 0, 0, 50, 0, LOOPBACK_PASS},
        WireCase{"every echo changed in the UDP checksum", WireMode::Corrupt, 41, 0, 0, 50, 0, LOOPBACK_PASS},
        WireCase{"a stream of foreign frames", WireMode::Open, -1, 0, 150, 1, 100, LOOPBACK_MISMATCH},
        WireCase{"a foreign frame ahead of each echo, one retry each", WireMode::Reflect, -1, 0, 1, 20, 1,
                 LOOPBACK_PASS},
        WireCase{"a foreign frame ahead of the echo, no retry left", WireMode::Reflect, -1, 0, 1, 1, 0,
                 LOOPBACK_MISMATCH}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(LoopbackWireTest, ACaptureSeesTheFramesItSends) {
  std::string error;
  ASSERT_TRUE(wire.setMode(WireMode::Open, error)) << error;
  pcap_if_t* adapter = nullptr;
  NpcapHelper capture;
  std::vector<pcap_if_t*> adapters;
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, capture.get_all_devices(adapters));
  testing::internal::GetCapturedStdout();
  for (pcap_if_t* a : adapters) {
    if (a->description != nullptr && std::strcmp(a->description, CONTROLLER_ALIAS) == 0) {
      adapter = a;
    }
  }
  ASSERT_NE(adapter, nullptr);
  pcap_t* handle = nullptr;
  ASSERT_EQ(0, capture.open_device(adapter, &handle, 1));

  // An idle adapter: the 1 ms read timeout holds (the call comes back at all).
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(1, capture.recv_data(handle, &data, &length));
  }
  std::vector<uint8_t> frame(64);
  for (size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<uint8_t>(i + 1);
  }
  ASSERT_EQ(0, capture.send_data(handle, frame.data(), static_cast<uint32_t>(frame.size())));
  ASSERT_EQ(0, capture.recv_data(handle, &data, &length));
  EXPECT_EQ(std::vector<uint8_t>(frame), std::vector<uint8_t>(data, data + length));
  EXPECT_EQ(1, capture.recv_data(handle, &data, &length)) << "the open wire sends nothing back";
  capture.close_device(handle);
}

} // namespace
