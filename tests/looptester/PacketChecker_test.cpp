// The frame checker: lengths, receive errors, tag handling, skipped checksum
// fields, and which pair of a list fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StdoutCapture.h"
#include "PacketChecker.h"
#include "ProgramState.h"

namespace {

using namespace loopwarden;

// A frame with an IPv4 / UDP header at offset 14 (or 18 behind a tag).
std::vector<uint8_t> ipv4UdpFrame(uint32_t length, bool tagged = false) {
  // Byte i holds (i*7+3) mod 256, so no two neighbouring bytes are equal and any single changed
  // byte gives a different frame.
  std::vector<uint8_t> frame(length);
  for (uint32_t i = 0; i < length; ++i) {
    frame[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  // At 12 is the EtherType of an untagged frame; a tag takes bytes 12 to 15 and moves the
  // EtherType to 16, so the IP header starts at 14 or 18.
  uint32_t at = 12;
  if (tagged) {
    frame[12] = 0x81;
    frame[13] = 0x00;
    at = 16;
  }
  frame[at] = 0x08;
  frame[at + 1] = 0x00;
  // 0x45 is IPv4 with a 20-byte header, and offset 9 of that header is the protocol, 17 for UDP:
  // byte 23 untagged, byte 27 tagged.
  frame[at + 2] = 0x45;
  frame[at + 2 + 9] = 17;
  return frame;
}

// The single buffer points into the vector, so the vector must outlive the descriptor and must not
// grow while it is used; the default flags describe a sent frame, and the tests give received
// frames PKT_TYPE_IPV4 only.
PacketDesc descriptorFor(std::vector<uint8_t>& bytes, uint32_t flags = PKT_TYPE_ETHERNET_II | PKT_TYPE_IPV4 | PKT_TYPE_UDP) {
  PacketDesc desc{};
  desc.packetLength = static_cast<uint32_t>(bytes.size());
  desc.flags = flags;
  desc.buffers[0] = {bytes.data(), desc.packetLength};
  return desc;
}

struct Checked {
  int result;
  std::string out;
};

// Standard output is captured around cmpPackets so that the exact messages it prints can be
// compared with the expected text.
Checked check(AppAdapter& context, PacketDesc& tx, PacketDesc& rx, uint16_t count = 1) {
  qztest::StdoutCapture printed;
  const int result = cmpPackets(&context, &tx, &rx, count);
  return {result, printed.text()};
}

class CheckerTest : public ::testing::Test {
protected:
  // Every expected output below is the text printed at verbosity 0, so each test starts from it.
  void SetUp() override { g_verbose = 0; }
  AppAdapter context{};
};

TEST_F(CheckerTest, EqualFramesPassAndOneChangedByteFails) {
  std::vector<uint8_t> sent = ipv4UdpFrame(300);
  std::vector<uint8_t> echo = sent;
  PacketDesc tx = descriptorFor(sent);
  PacketDesc rx = descriptorFor(echo, PKT_TYPE_IPV4);
  EXPECT_EQ(0, check(context, tx, rx).result);
  // Each pass starts from a fresh copy, so exactly one bit differs: the first byte, the low
  // EtherType byte, a middle byte and the last byte.
  for (uint32_t at : {0u, 13u, 150u, 299u}) {
    echo = sent;
    echo[at] ^= 0x01;
    rx = descriptorFor(echo, PKT_TYPE_IPV4);
    EXPECT_EQ(1, check(context, tx, rx).result) << "changed byte " << at;
  }
}

TEST_F(CheckerTest, LengthsMustAgree) {
  std::vector<uint8_t> sent = ipv4UdpFrame(200);
  std::vector<uint8_t> longer = sent;
  longer.push_back(0);
  PacketDesc tx = descriptorFor(sent);
  PacketDesc rx = descriptorFor(longer, PKT_TYPE_IPV4);
  const Checked c = check(context, tx, rx);
  EXPECT_EQ(1, c.result);
  EXPECT_EQ("Packet length of TX and RX inequal. txPktLen =200, rxPktLen =201\n", c.out);

  // The packet length says 200 but the only buffer holds 150, so the sum of buffer lengths
  // disagrees and the first pair (index 0) is named.
  std::vector<uint8_t> echo = sent;
  rx = descriptorFor(echo, PKT_TYPE_IPV4);
  rx.buffers[0].length = 150;
  const Checked split = check(context, tx, rx);
  EXPECT_EQ(1, split.result);
  EXPECT_EQ("Inequal at 0 pkt...\nPkt len != Sum of buf len:200(150)\n", split.out);
}

TEST_F(CheckerTest, ShortFrameIsComparedAtTheLengthSent) {
  std::vector<uint8_t> sent = ipv4UdpFrame(50);
  std::vector<uint8_t> padded = sent;
  padded.resize(60, 0);
  // The echo is padded with zeros to 60 bytes; the check passes and leaves the received descriptor
  // at the sent length, 50, as the next expectation shows.
  PacketDesc tx = descriptorFor(sent);
  PacketDesc rx = descriptorFor(padded, PKT_TYPE_IPV4);
  EXPECT_EQ(0, check(context, tx, rx).result);
  EXPECT_EQ(50u, rx.packetLength);
}

// A received frame shorter than the one sent is read no further than its own
// end, whatever the memory after it holds: here the very bytes that would
// have made it equal.
TEST_F(CheckerTest, ShortReceivedFrameIsNeverReadPastItsEnd) {
  // All 50 bytes are present in memory, but the descriptor claims 40; the check must fail on
  // length and must not stretch the buffer to 50 as it shortens a longer echo.
  std::vector<uint8_t> sent = ipv4UdpFrame(50);
  std::vector<uint8_t> memory = sent;
  PacketDesc tx = descriptorFor(sent);
  PacketDesc rx = descriptorFor(memory, PKT_TYPE_IPV4);
  rx.packetLength = 40;
  rx.buffers[0].length = 40;
  const Checked c = check(context, tx, rx);
  EXPECT_EQ(1, c.result);
  EXPECT_EQ("Packet length of TX and RX inequal. txPktLen =50, rxPktLen =40\n", c.out);
  EXPECT_EQ(40u, rx.buffers[0].length);
}

TEST_F(CheckerTest, ReceiveErrorsArePrintedInOrder) {
  std::vector<uint8_t> sent = ipv4UdpFrame(100);
  std::vector<uint8_t> echo = sent;
  PacketDesc tx = descriptorFor(sent);
  // The three error flags are printed incomplete, CRC, receive, whatever order they are combined
  // in here.
  PacketDesc rx = descriptorFor(echo, PKT_TYPE_IPV4 | PKT_TYPE_RX_ERR | PKT_TYPE_INCOMPLETE_ERR | PKT_TYPE_CRC_ERR);
  const Checked c = check(context, tx, rx);
  EXPECT_EQ(1, c.result);
  EXPECT_EQ("PKT_TYPE_INCOMPLETE_ERR... length [100-100], dump...\nPKT_TYPE_CRC_ERR...\nPKT_TYPE_RX_ERR...\n", c.out);
}

TEST_F(CheckerTest, FirstUnequalPairIsNamedBySixteens) {
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::vector<uint8_t>> echo;
  for (uint32_t i = 0; i < 3; ++i) {
    sent.push_back(ipv4UdpFrame(120 + i));
    echo.push_back(sent.back());
  }
  // Byte 40 of a plain frame is the UDP checksum (34 + 6); it is compared here because the sent
  // descriptors carry no offload flag.
  echo[2][40] ^= 0xFF;
  std::vector<PacketDesc> tx;
  std::vector<PacketDesc> rx;
  for (uint32_t i = 0; i < 3; ++i) {
    tx.push_back(descriptorFor(sent[i]));
    rx.push_back(descriptorFor(echo[i], PKT_TYPE_IPV4));
  }
  // The descriptors are chained through next, so cmpPackets walks count pairs from the first.
  for (uint32_t i = 0; i + 1 < 3; ++i) {
    tx[i].next = &tx[i + 1];
    rx[i].next = &rx[i + 1];
  }
  // Two pairs stop before the changed third frame; three pairs fail at index 2, reported as 2*16+1
  // = 33.
  EXPECT_EQ(0, check(context, tx[0], rx[0], 2).result);
  EXPECT_EQ(2 * 16 + 1, check(context, tx[0], rx[0], 3).result);
  // With count 4 the walk still stops at the first failure, pair 2, before it reaches the missing
  // fourth pair.
  const Checked missing = check(context, tx[0], rx[0], 4);
  EXPECT_EQ(2 * 16 + 1, missing.result);
  echo[2] = sent[2];
  // Once the third pair is equal, the walk reaches the null link at index 3 and reports 3*16+1 =
  // 49.
  const Checked none = check(context, tx[0], rx[0], 4);
  EXPECT_EQ(3 * 16 + 1, none.result);
  EXPECT_EQ("NULL packet of TX or RX packet...\n", none.out);
}

TEST_F(CheckerTest, OffloadedChecksumFieldsAreSkipped) {
  std::vector<uint8_t> sent = ipv4UdpFrame(200);
  std::vector<uint8_t> echo = sent;
  // The header checksum is at offset 10 of the IP header (byte 24), the UDP checksum at offset 6
  // of the UDP header (byte 40).
  echo[14 + 10] ^= 0xFF;  // IP header checksum
  echo[34 + 6] ^= 0xFF;   // UDP checksum
  PacketDesc rx = descriptorFor(echo, PKT_TYPE_IPV4);
  PacketDesc plain = descriptorFor(sent);
  EXPECT_EQ(1, check(context, plain, rx).result);
  // The offload flags tell the checker to skip both checksum fields, so the same changed echo now
  // compares equal.
  PacketDesc offloaded = descriptorFor(sent, PKT_TYPE_IPV4 | PKT_TYPE_UDP | PKT_TYPE_IP_XSUM | PKT_TYPE_L4_XSUM);
  EXPECT_EQ(0, check(context, offloaded, rx).result);

  std::vector<uint8_t> notIp = sent;
  // EtherType 0x9000 is not IP, so the IP checksum flag leaves the checker no header to find the
  // field in; the 0x45 at byte 14 does not count.
  notIp[12] = 0x90;
  notIp[13] = 0x00;
  std::vector<uint8_t> notIpEcho = notIp;
  PacketDesc tx = descriptorFor(notIp, PKT_TYPE_IP_XSUM);
  PacketDesc rxNotIp = descriptorFor(notIpEcho, PKT_TYPE_IPV4);
  const Checked c = check(context, tx, rxNotIp);
  EXPECT_NE(0, c.result);
  EXPECT_EQ("Not a IPv4 or IPv6 packet.\nFailed to get IP xsum offset\n", c.out);
}

// txTagged and rxTagged say whether the sent frame and the echo carry the 4-byte tag; strip goes
// into the context's vlanStrip.
struct TagCase {
  const char* what;
  uint32_t txFlags;
  bool txTagged;
  bool rxTagged;
  uint8_t strip;
};

// Lets gtest print a case by its name.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.what; }

class CheckerTagTest : public CheckerTest, public ::testing::WithParamInterface<TagCase> {};

// The tag the controller strips or inserts is left out of the comparison.
TEST_P(CheckerTagTest, ComparesAroundTheTag) {
  const TagCase& c = GetParam();
  context.vlanStrip = c.strip;
  std::vector<uint8_t> sent = ipv4UdpFrame(300, c.txTagged);
  std::vector<uint8_t> echo = sent;
  // The echo is built as the controller would return it: the tag bytes 12 to 15 removed when
  // stripped, or a tag 0x8100 0x1234 inserted at 12.
  if (c.txTagged && !c.rxTagged) {
    echo.erase(echo.begin() + 12, echo.begin() + 16);
  } else if (!c.txTagged && c.rxTagged) {
    const uint8_t tag[] = {0x81, 0x00, 0x12, 0x34};
    echo.insert(echo.begin() + 12, tag, tag + 4);
  }
  PacketDesc tx = descriptorFor(sent, c.txFlags);
  PacketDesc rx = descriptorFor(echo, PKT_TYPE_IPV4);
  EXPECT_EQ(0, check(context, tx, rx).result);
  // Flipping the last byte shows the comparison still covers the data past the shifted tag.
  echo.back() ^= 0x01;
  rx = descriptorFor(echo, PKT_TYPE_IPV4);
  EXPECT_EQ(1, check(context, tx, rx).result);
}

INSTANTIATE_TEST_SUITE_P(Tags, CheckerTagTest,
                         ::testing::Values(TagCase{"in_frame_stripped", PKT_TYPE_VLAN, true, false, 1},
                                           TagCase{"in_frame_kept", PKT_TYPE_VLAN, true, true, 0},
                                           TagCase{"inserted", PKT_TYPE_VLAN_INSERT, false, true, 0},
                                           TagCase{"inserted_and_stripped", PKT_TYPE_VLAN_INSERT, false, false, 1}),
                         [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.what); });

// A tag already in the frame plus an insert request is refused with result 1 even though both
// frames are equal.
TEST_F(CheckerTest, TagInFrameAndInsertedIsRefused) {
  std::vector<uint8_t> sent = ipv4UdpFrame(100, true);
  std::vector<uint8_t> echo = sent;
  PacketDesc tx = descriptorFor(sent, PKT_TYPE_VLAN | PKT_TYPE_VLAN_INSERT);
  PacketDesc rx = descriptorFor(echo, PKT_TYPE_IPV4);
  const Checked c = check(context, tx, rx);
  EXPECT_EQ(1, c.result);
  EXPECT_EQ("Do not support Vlan-in-Vlan packet...\n", c.out);
}

} // namespace
