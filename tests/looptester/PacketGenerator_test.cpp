// The test frame generator: Loopwarden's own frame field by field, the payload
// counter, checksums that verify, and the other frame kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "PacketChecker.h"
#include "PacketGenerator.h"
#include "ProgramState.h"
#include "qz/random.h"

namespace {

using namespace loopwarden;

// These go into the context and are looked for again in the frame's IP header and in the RSS hash
// input.
constexpr uint8_t SOURCE_IP[4] = {192, 168, 0, 202};
constexpr uint8_t DESTINATION_IP[4] = {192, 168, 0, 201};

// Loopwarden's own frame without payload: the Ethernet II, IPv4 and UDP
// headers (14 + 20 + 8 bytes) and the 100-byte tail.
constexpr uint32_t SHORTEST_FRAME = 142;
// 1214 - 142 = 1072 bytes of payload at most, so PAYLOAD_LENGTHS is 1073.
constexpr uint32_t LONGEST_FRAME = 1214;
// The payload lengths the frame's first draw picks from: 0 to 1072 bytes.
constexpr uint32_t PAYLOAD_LENGTHS = LONGEST_FRAME - SHORTEST_FRAME + 1;

// The first seed whose first draw gives the frame no payload, or 0. One seed
// in PAYLOAD_LENGTHS does on average, so a hundred times as many are plenty.
unsigned seedForAnEmptyPayload() {
  // Up to 107300 seeds are tried.
  for (unsigned seed = 1; seed <= 100 * PAYLOAD_LENGTHS; ++seed) {
    qz::crtSrand(seed);
    // This mirrors the generator's first draw, the payload length, as
    // LoopwardenFrameHasEveryFieldInPlace also assumes.
    if (static_cast<uint32_t>(qz::crtRand()) % PAYLOAD_LENGTHS == 0) {
      return seed;
    }
  }
  // No seed in the range worked; the caller asserts against 0.
  return 0;
}

// Reads a big-endian 16-bit field.
uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// The one's-complement sum of the data, folded: 0xFFFF for data that verifies.
uint16_t verify(const std::vector<uint8_t>& data) { return foldChecksum(onesComplementAdd(0, data.data(), data.size())); }

class GeneratorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reseeding and resetting the counter give every test the same draws and a payload that starts
    // at 1.
    qz::crtSrand(1);
    g_payloadCounter = 1;
    context.optionCapabilityMask = 0xFF;
    // Every IPv4 header checked below is expected to be 20 bytes (first byte 0x45), with
    // noIpOptions set.
    context.noIpOptions = 1;
    const uint8_t source[6] = {0x02, 0x3C, 0xA9, 0x61, 0xD4, 0xE8};
    std::memcpy(context.sourceMac, source, 6);
    std::memset(context.destinationMac, 0xFF, 6);
    std::memcpy(context.sourceIp, SOURCE_IP, 4);
    std::memcpy(context.destinationIp, DESTINATION_IP, 4);
  }

  std::unique_ptr<PacketDesc> generate(PacketOptions options) {
    PacketDesc* desc = nullptr;
    // generatePacket writes the frame into memory and returns a new descriptor; the test takes
    // ownership and deletes it.
    EXPECT_EQ(0, generatePacket(nullptr, &context, &options, memory.data(), &desc));
    return std::unique_ptr<PacketDesc>(desc);
  }

  // No tag, Ethernet II, IPv4, UDP and no option bits: the frame loopwarden sends.
  std::unique_ptr<PacketDesc> loopwardenFrame() { return generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, 0}); }

  // The UDP or TCP segment with its pseudo-header in front, as the receiver sums it.
  std::vector<uint8_t> ipv4Segment(const PacketDesc& desc, uint32_t ip) {
    const uint8_t* frame = desc.buffers[0].data;
    // The header length comes from the low nibble in 32-bit words; the segment length is the IP
    // total length minus it, so the 100-byte tail outside the datagram is left out. Example:
    // payload p gives total 28 + p and segment 8 + p.
    const uint32_t headerLength = (frame[ip] & 0x0F) * 4u;
    const uint32_t l4Length = get16(frame + ip + 2) - headerLength;
    // The pseudo-header: source and destination address (8 bytes from ip+12), a zero byte, the
    // protocol and the 16-bit segment length.
    std::vector<uint8_t> data(frame + ip + 12, frame + ip + 20);
    data.push_back(0);
    data.push_back(frame[ip + 9]);
    data.push_back(static_cast<uint8_t>(l4Length >> 8));
    data.push_back(static_cast<uint8_t>(l4Length));
    data.insert(data.end(), frame + ip + headerLength, frame + ip + headerLength + l4Length);
    return data;
  }

  AppAdapter context{};
  // The zero fill matters: the tail of a frame is checked to still hold zeros.
  std::vector<uint8_t> memory = std::vector<uint8_t>(TRANSMIT_MEMORY_SIZE, 0);
};

TEST_F(GeneratorTest, LoopwardenFrameHasEveryFieldInPlace) {
  // The draws: length, identification, then the don't-fragment choice.
  qz::crtSrand(1);
  const uint32_t p = static_cast<uint32_t>(qz::crtRand()) % PAYLOAD_LENGTHS;
  const uint16_t id = static_cast<uint16_t>(qz::crtRand());
  const bool dontFragment = qz::crtRand() % 2 == 0;
  qz::crtSrand(1);
  const auto desc = loopwardenFrame();
  const uint8_t* f = memory.data();

  EXPECT_EQ(SHORTEST_FRAME + p, desc->packetLength);
  EXPECT_EQ(desc->packetLength, desc->buffers[0].length);
  EXPECT_EQ(memory.data(), desc->buffers[0].data);
  EXPECT_EQ(PKT_TYPE_ETHERNET_II | PKT_TYPE_IPV4 | PKT_TYPE_UDP, desc->flags);
  // Broadcast destination, the source MAC from SetUp, EtherType 0x0800, then 0x45 and a zero type
  // of service.
  const uint8_t expectedHead[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x3C, 0xA9, 0x61, 0xD4, 0xE8,
                                  0x08, 0x00, 0x45, 0x00};
  EXPECT_EQ(0, std::memcmp(expectedHead, f, sizeof(expectedHead)));
  // Total length 28 + p: 20 bytes of IP header, 8 of UDP and the payload, not the tail.
  EXPECT_EQ(28 + p, get16(f + 16));
  // Unlike every other field the identification is stored low byte first.
  EXPECT_EQ(id & 0xFF, f[18]);  // low byte first
  EXPECT_EQ(id >> 8, f[19]);
  // Only the don't-fragment bit, 0x4000, may be set; the fragment offset stays 0.
  EXPECT_EQ(dontFragment ? 0x4000 : 0, get16(f + 20));
  EXPECT_EQ(128, f[22]);
  EXPECT_EQ(17, f[23]);
  EXPECT_EQ(0, std::memcmp(f + 26, SOURCE_IP, 4));
  EXPECT_EQ(0, std::memcmp(f + 30, DESTINATION_IP, 4));
  // Both UDP ports are 138, and the UDP length is 8 + p.
  EXPECT_EQ(138, get16(f + 34));
  EXPECT_EQ(138, get16(f + 36));
  EXPECT_EQ(8 + p, get16(f + 38));
  for (uint32_t i = 0; i < p; ++i) {
    // Every payload byte is the counter's value, 1 after SetUp.
    ASSERT_EQ(1, f[42 + i]) << "payload byte " << i;
  }
  // The 100-byte tail is left as the memory held it.
  for (uint32_t i = 42 + p; i < desc->packetLength; ++i) {
    ASSERT_EQ(0, f[i]) << "tail byte " << i;
  }
}

TEST_F(GeneratorTest, ChecksumsVerifyAndMatchTheDescriptor) {
  for (int frame = 0; frame < 50; ++frame) {
    const auto desc = loopwardenFrame();
    const uint8_t* f = desc->buffers[0].data;
    // The IP header spans bytes 14 to 33, and the descriptor keeps the header checksum stored at
    // 24 and the UDP checksum stored at 40.
    EXPECT_EQ(0xFFFF, verify(std::vector<uint8_t>(f + 14, f + 34))) << "IPv4 header of frame " << frame;
    EXPECT_EQ(get16(f + 24), desc->softwareChecksum);
    EXPECT_EQ(0xFFFF, verify(ipv4Segment(*desc, 14))) << "UDP of frame " << frame;
    EXPECT_EQ(get16(f + 40), desc->softwareL4Checksum);
  }
}

TEST_F(GeneratorTest, PayloadCounterRunsOnAcrossFramesAndWraps) {
  // Frame n fills its payload with n mod 256, so frame 256 writes 0 and frame 257 writes 1.
  for (int frame = 1; frame <= 257; ++frame) {
    const auto desc = loopwardenFrame();
    const uint32_t payload = desc->packetLength - SHORTEST_FRAME;
    const uint8_t expected = static_cast<uint8_t>(frame);
    // A frame with no payload has nothing to check, but it still moves the counter on.
    if (payload > 0) {
      ASSERT_EQ(expected, memory[42]) << "frame " << frame;
      ASSERT_EQ(expected, memory[42 + payload - 1]) << "frame " << frame;
    }
  }
  // From 1, 257 steps wrap to 258 mod 256 = 2.
  EXPECT_EQ(2, g_payloadCounter);
}

TEST_F(GeneratorTest, EmptyPayloadGivesTheShortestFrame) {
  const unsigned seed = seedForAnEmptyPayload();
  ASSERT_NE(0u, seed) << "no seed up to " << 100 * PAYLOAD_LENGTHS << " gives an empty payload";
  qz::crtSrand(seed);
  const auto desc = loopwardenFrame();
  EXPECT_EQ(SHORTEST_FRAME, desc->packetLength);
  // With no payload the IP total length is 28 and the UDP length 8, and the UDP checksum still
  // verifies.
  EXPECT_EQ(28, get16(memory.data() + 16));
  EXPECT_EQ(8, get16(memory.data() + 38));
  EXPECT_EQ(2, g_payloadCounter) << "the counter moves on for an empty payload too";
  EXPECT_EQ(0xFFFF, verify(ipv4Segment(*desc, 14)));
}

TEST_F(GeneratorTest, FrameLengthsStayWithinTheLimits) {
  uint32_t shortest = 0xFFFF;
  uint32_t longest = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    const auto desc = loopwardenFrame();
    shortest = std::min(shortest, desc->packetLength);
    longest = std::max(longest, desc->packetLength);
  }
  EXPECT_GE(shortest, SHORTEST_FRAME);
  EXPECT_LE(longest, LONGEST_FRAME);
  // Besides the limits, the extremes must come near both ends, so a narrowed range of draws fails
  // too.
  EXPECT_LT(shortest, 160u);
  EXPECT_GT(longest, 1190u);
}

struct KindCase {
  const char* what;
  PacketOptions options;
  // Only these bits are required; the descriptor may carry more.
  uint32_t flags;       // flags the descriptor must carry
  uint32_t ipOffset;    // where the IP header starts; 0 for none
  bool ipv6;
  bool l4Verifies;      // the L4 checksum in the frame verifies
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.what; }

class GeneratorKindTest : public GeneratorTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(GeneratorKindTest, BuildsTheRequestedHeaders) {
  const KindCase& c = GetParam();
  for (int frame = 0; frame < 20; ++frame) {
    const auto desc = generate(c.options);
    const uint8_t* f = desc->buffers[0].data;
    // For all_random, flags is 0 and this holds trivially; that case checks only lengths and the
    // self-comparison.
    EXPECT_EQ(c.flags, desc->flags & c.flags) << "frame " << frame;
    EXPECT_EQ(desc->packetLength, desc->buffers[0].length);
    // An 802.3 or SNAP length field counts the bytes after it. Example: a 300-byte untagged frame
    // holds 300 - 12 - 2 = 286.
    if ((c.flags & (PKT_TYPE_SNAP | PKT_TYPE_802_3)) != 0) {
      const uint32_t at = (c.flags & PKT_TYPE_VLAN) != 0 ? 16 : 12;
      EXPECT_EQ(desc->packetLength - at - 2, get16(f + at)) << "802.3 length";
    }
    if ((c.flags & PKT_TYPE_VLAN) != 0) {
      EXPECT_EQ(0x8100, get16(f + 12));
      EXPECT_EQ(desc->vlanTag, get16(f + 14));
    }
    if (c.ipOffset != 0 && !c.ipv6) {
      EXPECT_EQ(0x4, f[c.ipOffset] >> 4);
      // With a wrong-checksum or offload option the header sum must not verify; otherwise it must.
      if ((c.flags & (PKT_TYPE_IPXSUM_ERR | PKT_TYPE_IP_XSUM)) == 0) {
        EXPECT_EQ(0xFFFF, verify(std::vector<uint8_t>(f + c.ipOffset, f + c.ipOffset + 20)));
      } else {
        EXPECT_NE(0xFFFF, verify(std::vector<uint8_t>(f + c.ipOffset, f + c.ipOffset + 20)));
      }
      if ((c.flags & (PKT_TYPE_TCP | PKT_TYPE_UDP)) != 0) {
        // The segment's checksum verifies exactly when the case says so: not for a wrong or
        // offloaded L4 checksum.
        EXPECT_EQ(c.l4Verifies, verify(ipv4Segment(*desc, c.ipOffset)) == 0xFFFF) << "frame " << frame;
      }
    }
    if (c.ipv6) {
      EXPECT_EQ(6, f[c.ipOffset] >> 4);
      // l4HeaderOffset finds the TCP or UDP header; the upper-layer length excludes the 100-byte
      // tail.
      const int l4 = l4HeaderOffset(f, desc->packetLength);
      ASSERT_GT(l4, 0) << "frame " << frame;
      // Pseudo-header: addresses, upper-layer length, next header.
      const uint32_t length = desc->packetLength - static_cast<uint32_t>(l4) - 100;
      // The IPv6 pseudo-header: 32 bytes of source and destination address from offset 8, a 4-byte
      // length, three zero bytes and the next header, 6 for TCP or 17 for UDP.
      std::vector<uint8_t> data(f + c.ipOffset + 8, f + c.ipOffset + 40);
      const uint8_t next = (desc->flags & PKT_TYPE_TCP) != 0 ? 6 : 17;
      const uint8_t tail[] = {0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0, 0, 0, next};
      data.insert(data.end(), tail, tail + 8);
      data.insert(data.end(), f + l4, f + l4 + length);
      EXPECT_EQ(0xFFFF, verify(data)) << "frame " << frame;
    }
    // Every frame compares equal to itself through the checker.
    PacketDesc rx = *desc;
    // The copy stands for an untouched echo: no chain and receive flags only.
    rx.next = nullptr;
    rx.flags = PKT_TYPE_IPV4;
    // With vlanStrip left at 0 the checker expects the echo of an inserted-tag frame to carry that
    // tag, which a plain copy lacks, so such frames are not compared.
    if ((desc->flags & PKT_TYPE_VLAN_INSERT) == 0) {
      EXPECT_EQ(0, cmpPackets(&context, desc.get(), &rx, 1)) << "frame " << frame;
    }
  }
}

// The IP offsets are 14 plus 4 behind a tag and 8 behind the SNAP header: 18, 22 and 26.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GeneratorKindTest,
    ::testing::Values(
        KindCase{"tag_in_frame", {VLAN_IN_FRAME, L2_ETHERNET_II, L3_IPV4, L4_UDP, 0}, PKT_TYPE_VLAN | PKT_TYPE_UDP, 18, false, true},
        KindCase{"tag_inserted", {VLAN_INSERT, L2_ETHERNET_II, L3_IPV4, L4_TCP, 0}, PKT_TYPE_VLAN_INSERT | PKT_TYPE_TCP, 14, false, true},
        KindCase{"snap_tcp", {VLAN_NONE, L2_SNAP, L3_IPV4, L4_TCP, 0}, PKT_TYPE_SNAP | PKT_TYPE_TCP, 22, false, true},
        KindCase{"snap_tagged", {VLAN_IN_FRAME, L2_SNAP, L3_IPV4, L4_UDP, 0}, PKT_TYPE_SNAP | PKT_TYPE_VLAN, 26, false, true},
        KindCase{"plain_802_3", {VLAN_NONE, L2_802_3, L3_IPV4, L4_UDP, 0}, PKT_TYPE_802_3, 0, false, false},
        KindCase{"ipv6_udp", {VLAN_NONE, L2_ETHERNET_II, L3_IPV6, L4_UDP, 0}, PKT_TYPE_IPV6 | PKT_TYPE_UDP, 14, true, true},
        KindCase{"ipv6_tcp", {VLAN_NONE, L2_ETHERNET_II, L3_IPV6, L4_TCP, 0}, PKT_TYPE_IPV6 | PKT_TYPE_TCP, 14, true, true},
        KindCase{"large_send", {VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_TCP, OPT_LARGE_SEND}, PKT_TYPE_LSO | PKT_TYPE_TCP, 14, false, true},
        KindCase{"wrong_ip_checksum", {VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_WRONG_IP_XSUM}, PKT_TYPE_IPXSUM_ERR, 14, false, true},
        KindCase{"wrong_l4_checksum", {VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_WRONG_L4_XSUM}, PKT_TYPE_L4XSUM_ERR | PKT_TYPE_UDP, 14, false, false},
        KindCase{"checksums_offloaded", {VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_TCP, OPT_IP_XSUM_OFFLOAD | OPT_L4_XSUM_OFFLOAD}, PKT_TYPE_IP_XSUM | PKT_TYPE_L4_XSUM, 14, false, false},
        KindCase{"custom_checksum", {VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_CUSTOM_XSUM}, PKT_TYPE_CUSTOM_XSUM, 14, false, true},
        KindCase{"all_random", {VLAN_RANDOM, L2_RANDOM_ANY, L3_RANDOM_IP, L4_RANDOM, 0}, 0, 0, false, false}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.what); });

TEST_F(GeneratorTest, LargeSendCarriesTheMssOption) {
  const auto desc = generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_TCP, OPT_LARGE_SEND});
  // A large-send frame is between 1600 and 7900 bytes long.
  EXPECT_GE(desc->packetLength, 1600u);
  EXPECT_LE(desc->packetLength, 7900u);
  const uint8_t* tcp = memory.data() + 34;
  // The TCP header starts at 34; a data offset of 6 words gives 24 bytes, whose 4 option bytes are
  // kind 2, the MSS, with its value at 22.
  EXPECT_EQ(6, tcp[12] >> 4);
  EXPECT_EQ(2, tcp[20]);
  EXPECT_EQ(desc->tcpMss, get16(tcp + 22));
}

// The custom checksum sums the frame from a random even start to its end and
// lands at another random even position after the datagram, so the headers
// and their own checksums stay intact.
TEST_F(GeneratorTest, CustomChecksumLandsAtARandomEvenPositionAfterTheDatagram) {
  std::set<uint32_t> distancesFromDatagramEnd;
  for (int frame = 0; frame < 200; ++frame) {
    const auto desc = generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_CUSTOM_XSUM});
    ASSERT_NE(0u, desc->flags & PKT_TYPE_CUSTOM_XSUM);
    const uint32_t start = desc->customChecksumStart;
    const uint32_t position = desc->customChecksumPosition;
    // The datagram ends where the IP total length ends, counted from byte 14; only the tail lies
    // beyond it.
    const uint32_t datagramEnd = 14u + get16(memory.data() + 16);
    EXPECT_EQ(0u, start % 2);
    EXPECT_EQ(0u, position % 2);
    EXPECT_LT(start, datagramEnd);
    EXPECT_GE(position, datagramEnd);
    EXPECT_LE(position + 2, desc->packetLength);
    // The stored value equals softwareChecksum, and summing from start to the frame's end, the
    // stored value included, verifies.
    EXPECT_EQ(desc->softwareChecksum, get16(memory.data() + position));
    EXPECT_EQ(0xFFFF, verify(std::vector<uint8_t>(memory.begin() + start, memory.begin() + desc->packetLength)))
        << "frame " << frame;
    EXPECT_EQ(0xFFFF, verify(ipv4Segment(*desc, 14))) << "frame " << frame;
    distancesFromDatagramEnd.insert(position - datagramEnd);
  }
  // More than 20 distinct distances over 200 frames show the position is drawn.
  EXPECT_GT(distancesFromDatagramEnd.size(), 20u) << "the position is drawn, not the first even byte after the data";
}

struct MtuCase {
  const char* name;
  uint16_t mtu;
  uint8_t reduction;
  // mssAtMost is the MTU less 40 bytes of IPv4 and TCP header.
  uint32_t mssAtMost;
  uint32_t mssAbove;  // some frame's MSS exceeds it
};

void PrintTo(const MtuCase& c, std::ostream* os) { *os << c.name; }

class GeneratorMtuTest : public GeneratorTest, public ::testing::WithParamInterface<MtuCase> {};

// The TCP MSS fits the generator's MTU: the context's, lowered by whole
// hundreds to at most 2000 when the reduction flag is set.
TEST_P(GeneratorMtuTest, MssFitsTheGeneratorsMtu) {
  const MtuCase& c = GetParam();
  context.mtu = c.mtu;
  context.mtuReduction = c.reduction;
  uint32_t largest = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    const auto desc = generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_TCP, OPT_LARGE_SEND});
    largest = std::max<uint32_t>(largest, desc->tcpMss);
    // 536 is the lower bound for every MSS drawn.
    ASSERT_GE(desc->tcpMss, 536u);
  }
  EXPECT_LE(largest, c.mssAtMost);
  // Some draw must come within reach of the bound, so an MSS stuck low fails.
  EXPECT_GT(largest, c.mssAbove);
}

INSTANTIATE_TEST_SUITE_P(Mtus, GeneratorMtuTest,
                         ::testing::Values(MtuCase{"jumbo", 9000, 0, 8960, 2000},
                                           MtuCase{"jumbo_reduced", 9000, 1, 1960, 1900},
                                           MtuCase{"just_above_the_limit_reduced", 2050, 1, 1910, 1850},
                                           MtuCase{"within_the_limit_unreduced", 1506, 1, 1466, 1400}),
                         [](const ::testing::TestParamInfo<MtuCase>& info) { return info.param.name; });

TEST_F(GeneratorTest, OtherEtherTypesAvoidTheProtocolsTheCheckerKnows) {
  for (int frame = 0; frame < 500; ++frame) {
    const auto desc = generate({VLAN_NONE, L2_ETHERNET_II, L3_OTHER, L4_UDP, 0});
    const uint16_t type = get16(memory.data() + 12);
    // Values from 0x0600 are EtherTypes rather than 802.3 lengths; the list avoids IPv4, IPv6, the
    // 802.1Q tag and three more known types.
    ASSERT_GE(type, 0x0600);
    for (uint16_t avoided : {0x0800, 0x86DD, 0x8100, 0x8808, 0x88F7, 0x88CC}) {
      ASSERT_NE(avoided, type);
    }
  }
  // With the override option the context's EtherType is written as given.
  context.etherTypeOverride = 0x9000;
  generate({VLAN_NONE, L2_ETHERNET_II, L3_OTHER, L4_UDP, OPT_ETHERTYPE_OVERRIDE});
  EXPECT_EQ(0x9000, get16(memory.data() + 12));
}

TEST_F(GeneratorTest, FixedFieldsUseTheContextsPortAndTtlOne) {
  context.portOverride = 4791;
  generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_FIXED_FIELDS});
  // Fixed fields put TTL 1 at byte 22 and the context's port into the UDP destination port at 36.
  EXPECT_EQ(1, memory[22]);
  EXPECT_EQ(4791, get16(memory.data() + 36));
}

TEST_F(GeneratorTest, ToeplitzHashMatchesThePublishedVerificationValues) {
  // 66.9.149.187:2794 -> 161.142.100.80:1766
  const uint8_t addresses[] = {66, 9, 149, 187, 161, 142, 100, 80};
  EXPECT_EQ(0x323e8fc2u, toeplitzHash(addresses, sizeof(addresses)));
  const uint8_t withPorts[] = {66, 9, 149, 187, 161, 142, 100, 80, 0x0A, 0xEA, 0x06, 0xE6};
  EXPECT_EQ(0x51ccc178u, toeplitzHash(withPorts, sizeof(withPorts)));
}

TEST_F(GeneratorTest, RssFramesCarryTheExpectedHashAndQueue) {
  context.receiveQueueBase = 3;
  const auto desc = generate({VLAN_NONE, L2_ETHERNET_II, L3_IPV4, L4_UDP, OPT_RSS});
  // The hash input is the frame's source and destination address, then both ports, 138 as 0x00
  // 0x8A.
  const uint8_t input[] = {192, 168, 0, 202, 192, 168, 0, 201, 0, 138, 0, 138};
  EXPECT_EQ(toeplitzHash(input, sizeof(input)), desc->expectedRssHash);
  EXPECT_EQ(3, desc->expectedReceiveQueue);
}

} // namespace
