// The test frame on the wire, its checksums and the comparison rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EthernetLoopbackHelper.h"
#include "qz/random.h"

namespace {

// The test releases the frames from generateRandomIPPackage with std::free, so Block owns them
// through this deleter.
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

// Reads a big-endian 16-bit field: the bytes {0x08, 0x00} give 0x0800.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

class FrameBuilderTest : public ::testing::Test {
protected:
  // Reseeding with 1 before every test makes the random fields of the first frame reproducible.
  void SetUp() override { qz::crtSrand(1); }
  EthernetLoopbackHelper helper;
};

// Each length follows from frameLength by dropping one header. For example, 60 minus 14 Ethernet
// bytes gives 46, minus 20 IP bytes gives 26, minus 8 UDP bytes gives 18.
struct LayoutCase {
  uint16_t frameLength;
  uint16_t totalLength;
  uint16_t udpLength;
  uint16_t payloadLength;
};

class FrameLayoutTest : public FrameBuilderTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FrameLayoutTest, FieldsAndChecksumsFollowTheWireLayout) {
  const LayoutCase c = GetParam();
  Block frame(helper.generateRandomIPPackage(c.frameLength, ETHERTYPE_IPV4, IP_PROTOCOL_UDP));
  ASSERT_NE(frame, nullptr);
  const uint8_t* f = frame.get();

  const uint8_t destination[6] = {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A};
  const uint8_t source[6] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14};
  EXPECT_EQ(0, std::memcmp(f, destination, 6));
  EXPECT_EQ(0, std::memcmp(f + 6, source, 6));
  // The Ethernet header holds the MAC addresses at 0 and 6 and the EtherType at 12. The IPv4
  // header starts at 14 with version/length 0x45, the total length at 16 and the identification at
  // 18, drawn from 1 to 32768. It continues with flags 0x4000 at 20, TTL 128 at 22 and protocol 17
  // (UDP) at 23.
  EXPECT_EQ(0x0800, be16(f + 12));
  EXPECT_EQ(0x45, f[14]);
  EXPECT_EQ(0, f[15]);
  EXPECT_EQ(c.totalLength, be16(f + 16));
  EXPECT_GE(be16(f + 18), 1);
  EXPECT_LE(be16(f + 18), 32768);
  EXPECT_EQ(0x4000, be16(f + 20));
  EXPECT_EQ(128, f[22]);
  EXPECT_EQ(17, f[23]);
  const uint8_t addresses[8] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x12};
  EXPECT_EQ(0, std::memcmp(f + 26, addresses, 8));
  // The UDP ports at 34 and 36 lie within 1024 plus 0..32767.
  for (int port : {be16(f + 34), be16(f + 36)}) {
    EXPECT_GE(port, 1024);
    EXPECT_LE(port, 33791);
  }
  EXPECT_EQ(c.udpLength, be16(f + 38));
  // The payload starts at 42 and counts up from 0.
  for (uint16_t i = 0; i < c.payloadLength; ++i) {
    ASSERT_EQ(i, f[42 + i]) << "payload byte " << i;
  }

  // A stored checksum makes the sum over what it covers verify to 0.
  EXPECT_EQ(0, helper.calculateChecksum(f + 14, 20));
  // The UDP pseudo-header is built from the source and destination addresses, a zero byte,
  // protocol 17 and the UDP length. The whole UDP segment to the end of the frame follows it.
  std::vector<uint8_t> pseudo(f + 26, f + 34);
  pseudo.insert(pseudo.end(), {0, 17, static_cast<uint8_t>(c.udpLength >> 8), static_cast<uint8_t>(c.udpLength)});
  pseudo.insert(pseudo.end(), f + 34, f + c.frameLength);
  EXPECT_EQ(0, helper.calculateChecksum(pseudo.data(), static_cast<uint16_t>(pseudo.size())));
  // A zero UDP checksum field would mean none was computed, so a nonzero value shows the checksum
  // was filled in.
  EXPECT_NE(0, be16(f + 40));
}

// 60 and 65 are the only extremes that crtRand() % 6 + 60 can give.
INSTANTIATE_TEST_SUITE_P(ShortestAndLongest, FrameLayoutTest,
                         ::testing::Values(LayoutCase{60, 46, 26, 18}, LayoutCase{65, 51, 31, 23}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return "frame_of_" + std::to_string(info.param.frameLength) + "_bytes";
                         });

TEST_F(FrameBuilderTest, RandomValuesAreDrawnInWireOrderFromTheRuntimeSequence) {
  // The runtime's sequence from seed 1 starts 41, 18467, 6334, 26500.
  const auto length = static_cast<uint16_t>(qz::crtRand() % 6 + 60);
  ASSERT_EQ(65, length);
  Block frame(helper.generateRandomIPPackage(length, ETHERTYPE_IPV4, IP_PROTOCOL_UDP));
  ASSERT_NE(frame, nullptr);
  // The next three draws go in wire order: identification as value + 1, then source and
  // destination ports as value + 1024.
  EXPECT_EQ(18467 + 1, be16(frame.get() + 18));
  EXPECT_EQ(6334 + 1024, be16(frame.get() + 34));
  EXPECT_EQ(26500 + 1024, be16(frame.get() + 36));
}

TEST_F(FrameBuilderTest, EveryNewThreadSendsTheSameFrames) {
  // Each thread builds its first frame from a fresh runtime sequence, so both threads produce
  // identical bytes even though the main thread draws a number in between.
  auto firstFrame = [] {
    EthernetLoopbackHelper local;
    const auto length = static_cast<uint16_t>(qz::crtRand() % 6 + 60);
    Block frame(local.generateRandomIPPackage(length, ETHERTYPE_IPV4, IP_PROTOCOL_UDP));
    return std::vector<uint8_t>(frame.get(), frame.get() + length);
  };
  std::vector<uint8_t> a;
  std::vector<uint8_t> b;
  std::thread([&] { a = firstFrame(); }).join();
  qz::crtRand();  // this thread's sequence does not touch the others'
  std::thread([&] { b = firstFrame(); }).join();
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(FrameBuilderTest, ChecksumFollowsRfc1071) {
  // The worked example of RFC 1071: the folded sum is 0xDDF2.
  const uint8_t words[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  // The helper returns the one's complement of the folded sum.
  EXPECT_EQ(static_cast<uint16_t>(~0xDDF2), helper.calculateChecksum(words, sizeof(words)));
  // An odd last byte counts as the high byte of a final word.
  const uint8_t odd[] = {0x12, 0x34, 0x56};
  // The words are 0x1234 and 0x5600, with the odd byte padded with zero.
  EXPECT_EQ(static_cast<uint16_t>(~(0x1234 + 0x5600)), helper.calculateChecksum(odd, sizeof(odd)));
  // A carry is folded back in.
  const uint8_t carry[] = {0xFF, 0xFF, 0x00, 0x02};
  // 0xFFFF + 0x0002 = 0x10001, and folding the carry gives 0x0002.
  EXPECT_EQ(static_cast<uint16_t>(~0x0002), helper.calculateChecksum(carry, sizeof(carry)));
  // A null buffer gives 0 whatever length is passed.
  EXPECT_EQ(0, helper.calculateChecksum(nullptr, 8));
}

TEST_F(FrameBuilderTest, Crc32StartsAtZeroWithoutFinalInversion) {
  const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
  EXPECT_EQ(0x2DFD2D88u, helper.calculateCrc32(digits, 9));
  // A null buffer or a zero length gives 0.
  EXPECT_EQ(0u, helper.calculateCrc32(nullptr, 9));
  EXPECT_EQ(0u, helper.calculateCrc32(digits, 0));
}

// UDP over IPv4 or IPv6 returns 0 with the IP checksum at 24–25 and the UDP one at 40–41. TCP
// returns 1 with only the IP pair, and any other EtherType returns 1 with none.
TEST_F(FrameBuilderTest, ChecksumOffsetsByEtherTypeAndProtocol) {
  struct Case {
    uint16_t etherType;
    uint8_t protocol;
    int32_t result;
    std::vector<uint32_t> offsets;
  };
  const Case cases[] = {
      {0x0800, 17, 0, {24, 25, 40, 41}},
      {0x86DD, 17, 0, {24, 25, 40, 41}},
      {0x0800, 6, 1, {24, 25}},
      {0x0806, 17, 1, {}},
  };
  for (const Case& c : cases) {
    // Starting from {99} shows the offsets are replaced, not appended to.
    std::vector<uint32_t> offsets = {99};
    EXPECT_EQ(c.result, helper.getChecksumOffsets(c.etherType, c.protocol, offsets)) << std::hex << c.etherType;
    EXPECT_EQ(c.offsets, offsets) << std::hex << c.etherType << " " << int(c.protocol);
  }
}

// The result is 0 when the frames match, 1 when the lengths differ and 2 when a byte outside the
// skipped offsets differs. A changed identification byte is still caught when checksums are
// skipped.
TEST_F(FrameBuilderTest, CompareSkipsOnlyTheGivenOffsets) {
  const std::vector<uint32_t> checksums = {24, 25, 40, 41};
  std::vector<uint8_t> sent(60);
  for (size_t i = 0; i < sent.size(); ++i) {
    sent[i] = static_cast<uint8_t>(i * 7);
  }
  struct Case {
    const char* what;
    int changedOffset;  // -1: none
    int lengthChange;
    bool skipChecksums;
    uint32_t result;
  };
  const Case cases[] = {
      {"identical", -1, 0, false, 0},
      {"IP checksum, nothing skipped", 24, 0, false, 2},
      {"IP checksum, skipped", 25, 0, true, 0},
      {"UDP checksum, skipped", 41, 0, true, 0},
      {"identification, skipped checksums", 19, 0, true, 2},
      {"last byte", 59, 0, true, 2},
      {"one byte longer", -1, 1, true, 1},
      {"one byte shorter, same prefix", -1, -1, false, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> received = sent;
    // Growing the frame appends a zero byte, and shrinking it drops the last one.
    received.resize(sent.size() + c.lengthChange);
    if (c.changedOffset >= 0) {
      received[c.changedOffset] ^= 0x5A;
    }
    EXPECT_EQ(c.result, helper.comparePackage(sent.data(), static_cast<int32_t>(sent.size()), received.data(),
                                              static_cast<int32_t>(received.size()),
                                              c.skipChecksums ? &checksums : nullptr))
        << c.what;
  }
  // Two empty frames compare as equal, even with a null received pointer.
  EXPECT_EQ(0u, helper.comparePackage(sent.data(), 0, nullptr, 0, nullptr));
}

TEST_F(FrameBuilderTest, OtherEtherTypesCarryCountingBytes) {
  // For a non-IP EtherType, byte n of the frame from offset 14 on holds n - 14, so frame[59] is
  // 45.
  Block frame(helper.generateRandomIPPackage(60, 0x88B5, IP_PROTOCOL_UDP));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(0x88B5, be16(frame.get() + 12));
  EXPECT_EQ(0, frame.get()[14]);
  EXPECT_EQ(45, frame.get()[59]);
}

} // namespace
