// The frame exchange on the virtual wire, in this process: a frame's echo is
// the frame after its own outgoing copy, and an earlier frame's late echo of
// the same length never passes for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StdoutCapture.h"
#include "FrameExchange.h"
#include "LoopwardenRunner.h"
#include "ProgramState.h"
#include "TestWire.h"
#include "VirtualWire.h"
#include "qz/capture.h"

namespace {

using namespace loopwarden;

std::vector<uint8_t> testFrame(uint32_t length, uint8_t fill) {
  std::vector<uint8_t> frame(length, fill);
  std::memset(frame.data(), 0xFF, 6);
  const uint8_t source[6] = {0x02, 0x3C, 0xA9, 0x61, 0xD4, 0xE8};
  std::memcpy(frame.data() + 6, source, 6);
  frame[12] = 0x08;
  frame[13] = 0x00;
  frame[14] = 0x45;
  return frame;
}

PacketDesc descriptorFor(std::vector<uint8_t>& frame) {
  PacketDesc desc{};
  desc.packetLength = static_cast<uint32_t>(frame.size());
  desc.buffers[0] = {frame.data(), desc.packetLength};
  return desc;
}

class FrameExchangeWireTest : public lwtest::ControllerFixture {
protected:
  void SetUp() override {
    if (!qztest::TestWire::allowed()) {
      GTEST_SKIP() << qztest::TestWire::kNotAllowed;
    }
    ControllerFixture::SetUp();
    m_wire.up();
    if (HasFailure()) {
      return;
    }
    std::string error;
    ASSERT_TRUE(m_wire.enter(error)) << error;
    std::snprintf(g_adapterName, sizeof(g_adapterName), "%s", qzsim::VirtualWire::controllerInterfaceName(0).c_str());
    g_verbose = 0;
  }

  void TearDown() override {
    qz::closeCapture(g_pcapHandle);
    g_pcapHandle = nullptr;
    m_wire.down();
  }

  // A frame that reaches the adapter from elsewhere while the capture is open.
  void inject(std::vector<uint8_t>& frame) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* other = qz::openCapture(g_adapterName, 65535, false, 1, error);
    ASSERT_NE(nullptr, other) << error;
    EXPECT_EQ(0, qz::sendCaptureFrame(other, frame.data(), static_cast<int>(frame.size())));
    qz::closeCapture(other);
  }

  uint16_t receive(uint32_t length, const uint8_t* sent) {
    qztest::StdoutCapture printed;
    const uint16_t frames = receiveTestData(nullptr, memory.data(), length, sent);
    printed.text();
    return frames;
  }

  std::vector<uint8_t> memory = std::vector<uint8_t>(RECEIVE_MEMORY_SIZE, 0);

private:
  qztest::TestWire m_wire;
};

TEST_F(FrameExchangeWireTest, TakesTheEchoAfterTheOutgoingCopy) {
  std::vector<uint8_t> frame = testFrame(300, 0x5A);
  PacketDesc desc = descriptorFor(frame);
  ASSERT_EQ(0, sendTestData(nullptr, &desc));
  ASSERT_EQ(1, receive(300, frame.data()));
  const auto* rx = reinterpret_cast<const PacketDesc*>(memory.data());
  EXPECT_EQ(300u, rx->packetLength);
  EXPECT_EQ(PKT_TYPE_IPV4, rx->flags);
  EXPECT_EQ(0, std::memcmp(frame.data(), rx->buffers[0].data, 300));
  EXPECT_EQ(nullptr, g_pcapHandle) << "the receive that takes a frame closes the capture";
}

TEST_F(FrameExchangeWireTest, LateEchoOfAnEarlierFrameIsNotTakenForTheOutgoingCopy) {
  lwtest::qzsim("wire open");
  std::vector<uint8_t> stale = testFrame(400, 0x11);
  std::vector<uint8_t> frame = testFrame(400, 0x22);
  PacketDesc desc = descriptorFor(frame);

  // The earlier frame was lost: its receive ended with nothing and left the capture open.
  ASSERT_EQ(0, sendTestData(nullptr, &desc));
  ASSERT_EQ(0, receive(400, frame.data()));
  ASSERT_NE(nullptr, g_pcapHandle);
  inject(stale);
  ASSERT_EQ(0, sendTestData(nullptr, &desc));
  EXPECT_EQ(0, receive(400, frame.data())) << "this frame was lost too; its own outgoing copy is no echo";

  // Without the check of the outgoing copy's bytes the same sequence passes.
  inject(stale);
  ASSERT_EQ(0, sendTestData(nullptr, &desc));
  EXPECT_EQ(1, receive(400, nullptr));
}

} // namespace
