// The capture wrapper and the loopback helper on the virtual wire: real
// libpcap on a veth pair whose far end reflects the frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "EthernetLoopbackHelper.h"
#include "NpcapHelper.h"
#include "StdoutCapture.h"
#include "WireFixture.h"
#include "qz/random.h"

namespace {

// Keeps the round's fixed 10 ms waits out of the tests.
class WireLoopbackHelper : public EthernetLoopbackHelper {
protected:
  // Every pause returns at once, whatever its length; the frame exchange itself is unchanged.
  void pause(uint32_t) override {}
};

// Seeds the runtime's random generator with 1 before initialize, so the frames the helper builds
// are the same on each run. The adapter list that initialize prints is kept in listing.
class LoopbackWireTest : public qztest::WireFixture {
protected:
  void SetUp() override {
    WireFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    qz::crtSrand(1);
    qztest::StdoutCapture printed;
    ASSERT_EQ(0, helper.initialize());
    listing = printed.text();
  }
  void TearDown() override {
    helper.uninitialize();
    WireFixture::TearDown();
  }

  // Runs one startLoopback against the fixture's controller name with the given frame count and
  // retry budget, keeping everything it printed in output.
  LoopbackResult run(uint32_t frames, uint32_t maxRetries) {
    qztest::StdoutCapture printed;
    const LoopbackResult result = helper.startLoopback(controllerName.c_str(), frames, 1, maxRetries);
    output = printed.text();
    return result;
  }

  // A capture of the wire's controller end, found by its description.
  void openControllerAdapter(NpcapHelper& capture, pcap_t** handle, uint32_t readTimeoutMs = 1) {
    std::vector<pcap_if_t*> adapters;
    qztest::StdoutCapture printed;
    ASSERT_EQ(0, capture.get_all_devices(adapters));
    printed.text();
    for (pcap_if_t* adapter : adapters) {
      if (adapter->description != nullptr && adapter->description == controllerName) {
        ASSERT_EQ(0, capture.open_device(adapter, handle, readTimeoutMs));
        return;
      }
    }
    FAIL() << "no adapter describes itself as " << controllerName;
  }

  // Sends the frame and takes it back (its outgoing copy, on an open wire).
  static void sendAndTakeBack(NpcapHelper& capture, pcap_t* handle, const std::vector<uint8_t>& frame) {
    ASSERT_EQ(0, capture.send_data(handle, frame.data(), static_cast<uint32_t>(frame.size())));
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(0, capture.recv_data(handle, &data, &length));
    EXPECT_EQ(frame, std::vector<uint8_t>(data, data + length));
  }

  // True only when recv_data returns 1, the timeout result. A frame (0) or an error (-1) both give
  // false.
  static bool readsNothing(NpcapHelper& capture, pcap_t* handle) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    return capture.recv_data(handle, &data, &length) == 1;
  }

  WireLoopbackHelper helper;
  std::string listing;
  std::string output;
};

// initialize prints each adapter as "Network Device N : description". The listing must start with
// the first entry and contain the controller's own.
TEST_F(LoopbackWireTest, AdapterIsListedWithTheControllersNameAsDescription) {
  EXPECT_NE(std::string::npos, listing.find(" : " + controllerName + "\n")) << listing;
  EXPECT_EQ(0u, listing.find("Network Device 1 : ")) << listing;
}

TEST_F(LoopbackWireTest, EveryFrameComesBackAndPasses) {
  // 200 frames on an intact wire with 100 retries allowed; every frame is reflected exactly once.
  EXPECT_EQ(LOOPBACK_PASS, run(200, 100)) << output;
  EXPECT_EQ(200u, wireStatus().framesReflected);
}

struct WireCase {
  const char* what;
  const char* command;  // a `qzsim wire` command, or none
  // When not 0, set on the wire through "wire foreign" before the run.
  uint32_t foreignPerFrame;
  uint32_t frames;
  uint32_t maxRetries;
  LoopbackResult result;
};

class LoopbackWireCaseTest : public LoopbackWireTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(LoopbackWireCaseTest, EndsAsTheWireDecides) {
  // The faults are set on the wire before the run; a null command or a zero foreign count leaves
  // that part of the wire unchanged. Only the first 400 characters of output are shown on failure.
  const WireCase c = GetParam();
  if (c.command != nullptr) {
    sim(std::string("wire ") + c.command);
  }
  if (c.foreignPerFrame != 0) {
    sim("wire foreign " + std::to_string(c.foreignPerFrame));
  }
  EXPECT_EQ(c.result, run(c.frames, c.maxRetries)) << c.what << "\n" << output.substr(0, 400);
}

// A change at offset 50 fails the run: with every echo changed, 100 retries run out as a timeout,
// and a single changed echo with no retry is a mismatch. Changes at 24 or 41 still pass. One
// foreign frame per echo passes with one retry per frame and is a mismatch with none.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoopbackWireCaseTest,
    ::testing::Values(
        WireCase{"reflection stopped, link up", "open", 0, 5, 100, LOOPBACK_TIMEOUT},
        WireCase{"every echo changed in the payload", "corrupt --offset 50", 0, 5, 100, LOOPBACK_TIMEOUT},
        WireCase{"one changed echo costs a retry", "corrupt 1 --offset 50", 0, 5, 0, LOOPBACK_MISMATCH},
        WireCase{"every echo changed in the IP checksum", "corrupt --offset 24", 0, 50, 0, LOOPBACK_PASS},
        WireCase{"every echo changed in the UDP checksum", "corrupt --offset 41", 0, 50, 0, LOOPBACK_PASS},
        WireCase{"a stream of foreign frames", "open", 150, 1, 100, LOOPBACK_MISMATCH},
        WireCase{"a foreign frame ahead of each echo, one retry each", nullptr, 1, 20, 1, LOOPBACK_PASS},
        WireCase{"a foreign frame ahead of the echo, no retry left", nullptr, 1, 1, 0, LOOPBACK_MISMATCH}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return qztest::caseName(info.param.what); });

TEST_F(LoopbackWireTest, ACaptureSeesTheFramesItSends) {
  sim("wire open");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));

  // An idle adapter: the 1 ms read timeout holds (the call comes back at all).
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(1, capture.recv_data(handle, &data, &length));
  }
  // A 64-byte frame holding the bytes 1 to 64.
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

namespace {

// A capture is handed out again after a close, looking as a new one would:
// nothing from before the open, no filter but the new holder's, its timeout.
TEST_F(LoopbackWireTest, AReopenedCaptureHoldsOnlyWhatCameAfterTheOpen) {
  sim("wire open");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  std::vector<uint8_t> before(60, 0x41);
  ASSERT_EQ(0, capture.send_data(handle, before.data(), 60));
  // The 0x41 frame is sent while the first open is live and never read, so it can only appear
  // after the reopen if the capture kept it.
  capture.close_device(handle);

  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  EXPECT_TRUE(readsNothing(capture, handle)) << "a frame sent before the open came through";
  sendAndTakeBack(capture, handle, std::vector<uint8_t>(60, 0x42));
  capture.close_device(handle);
}

// Bytes 12 and 13 are the Ethernet type field, set here to a value without IP, so the "udp" filter
// drops the frame. After a reopen with no filter, the same frame comes back.
TEST_F(LoopbackWireTest, AFilterLastsForItsOpenOnly) {
  sim("wire open");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  ASSERT_EQ(0, capture.set_device_filter(handle, "udp", 0xFFFFFF00));
  std::vector<uint8_t> notIp(60, 0x43);
  notIp[12] = 0x88;
  notIp[13] = 0xB5;
  ASSERT_EQ(0, capture.send_data(handle, notIp.data(), 60));
  EXPECT_TRUE(readsNothing(capture, handle)) << "the filter let a frame without IP through";
  capture.close_device(handle);

  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  sendAndTakeBack(capture, handle, notIp);
  capture.close_device(handle);
}

// The first open uses a 1 ms timeout and the second 10 s. A second capture sends a frame 100 ms
// later from another thread, so the read returns it only if the reopen's own 10 s timeout is in
// force.
TEST_F(LoopbackWireTest, EachOpenReadsWithItsOwnTimeout) {
  sim("wire open");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle, 1));
  capture.close_device(handle);
  // Long enough for a frame sent a little later from another capture.
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle, 10000));
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    NpcapHelper other;
    pcap_t* otherHandle = nullptr;
    openControllerAdapter(other, &otherHandle);
    std::vector<uint8_t> frame(60, 0x44);
    other.send_data(otherHandle, frame.data(), 60);
    other.close_device(otherHandle);
  });
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(0, capture.recv_data(handle, &data, &length)) << "the read ended with the earlier open's 1 ms";
  sender.join();
  capture.close_device(handle);
}

TEST_F(LoopbackWireTest, ExactCountsLoseOrChangeJustTheNextFrames) {
  sim("wire drop 2");
  // Of the five frames sent, the next two are dropped and one more is changed. That leaves 3
  // reflected (the changed one among them), which with the 5 sent copies makes 8 captures.
  sim("wire corrupt 1");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  std::vector<uint8_t> frame(60, 0x33);
  for (int i = 0; i < 5; ++i) {
    frame[59] = static_cast<uint8_t>(i);
    ASSERT_EQ(0, capture.send_data(handle, frame.data(), static_cast<uint32_t>(frame.size())));
  }
  // Each send has crossed the wire before it returns; the reflector may still be at work.
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  int captured = 0;
  // Reads until all 8 frames are in or 50 reads have timed out, which allows for the reflector's
  // lag.
  for (int idle = 0; idle < 50 && captured < 5 + 3; ) {
    if (capture.recv_data(handle, &data, &length) == 0) {
      ++captured;
    } else {
      ++idle;
    }
  }
  capture.close_device(handle);
  const qzsim::WireStatus status = wireStatus();
  EXPECT_EQ(8, captured);
  EXPECT_EQ(5u, status.framesIn);
  EXPECT_EQ(2u, status.framesDropped);
  EXPECT_EQ(1u, status.framesCorrupted);
  EXPECT_EQ(3u, status.framesReflected);
  // Both queued counts are used up by exactly those frames.
  EXPECT_EQ(0u, status.dropNext);
  EXPECT_EQ(0u, status.corruptNext);
}

TEST_F(LoopbackWireTest, WithoutALinkNothingComesBack) {
  {
    qzsim::StateStore store{qzsim::SimRoot(root.path())};
    auto session = store.open();
    qzsim::ControllerState state;
    ASSERT_TRUE(session.load(0, state)) << session.error();
    state.phy.setCable(qzsim::PhyModel::Cable::None, session.clock().nowMs());
    ASSERT_TRUE(session.save(state)) << session.error();
  }
  EXPECT_EQ(LOOPBACK_TIMEOUT, run(3, 5)) << output;
  EXPECT_EQ(0u, wireStatus().framesReflected);
  EXPECT_GT(wireStatus().framesLinkDown, 0u);
}

} // namespace

namespace {

TEST_F(LoopbackWireTest, AFilterKeepsOtherTrafficOut) {
  // Three foreign frames go on the wire alongside the test frame. An unbalanced filter expression
  // is refused with a negative result, and the valid "udp" filter set afterwards keeps the foreign
  // frames out.
  sim("wire foreign 3");
  NpcapHelper capture;
  pcap_t* handle = nullptr;
  ASSERT_NO_FATAL_FAILURE(openControllerAdapter(capture, &handle));
  EXPECT_GT(0, capture.set_device_filter(handle, "udp and (", 0xFFFFFF00));
  ASSERT_EQ(0, capture.set_device_filter(handle, "udp", 0xFFFFFF00));

  // Reseeded as in SetUp, so the builder makes the same frame each run. The returned buffer
  // belongs to the caller and is released with std::free after the reads.
  qz::crtSrand(1);
  EthernetLoopbackHelper builder;
  uint8_t* frame = builder.generateRandomIPPackage(60, ETHERTYPE_IPV4, IP_PROTOCOL_UDP);
  ASSERT_EQ(0, capture.send_data(handle, frame, 60));
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  int copies = 0;
  int others = 0;
  // A read counts as a copy only when it is 60 bytes equal to the sent frame. The loop stops after
  // 20 timeouts; the frame's sent copy and its echo make the 2 copies.
  for (int idle = 0; idle < 20;) {
    if (capture.recv_data(handle, &data, &length) != 0) {
      ++idle;
    } else if (length == 60 && std::memcmp(data, frame, 60) == 0) {
      ++copies;
    } else {
      ++others;
    }
  }
  std::free(frame);
  capture.close_device(handle);
  EXPECT_EQ(2, copies);
  EXPECT_EQ(0, others) << "the foreign frames carry no IP";
  EXPECT_EQ(3u, wireStatus().framesForeign);
}

} // namespace

namespace {

// Two controllers, each on a wire of its own. The first one's name is part of
// the second one's ("... Controller #2"), and the second one's adapter comes
// first in the library's list (its wire is built first).
class TwoControllersWireTest : public LoopbackWireTest {
protected:
  void buildWires() override {
    sim("init --controllers 2");
    wireUp("1");
    wireUp("0");
  }
};

// The listing must show the second name first. The run passes only if the helper skips that
// adapter and sends all 20 frames on controller 0's wire.
TEST_F(TwoControllersWireTest, TheControllersOwnAdapterWinsOverOneWhoseNameContainsIt) {
  const std::string second = readControllerName(1);
  ASSERT_EQ(second, controllerName + " #2");
  ASSERT_LT(listing.find(" : " + second + "\n"), listing.find(" : " + controllerName + "\n")) << listing;

  EXPECT_EQ(LOOPBACK_PASS, run(20, 100)) << output;
  EXPECT_EQ(20u, wireStatus(0).framesReflected);
  EXPECT_EQ(0u, wireStatus(1).framesReflected) << "the test ran on the other controller's adapter";
}

} // namespace
