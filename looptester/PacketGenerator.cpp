/*
 * Builds one random test frame into a caller's buffer, together with a newly allocated PacketDesc
 * that records what the receive side should see. generatePacket first resolves any random layer
 * kinds. It then plans the frame (link header, layers, length) before writing the IP header, the
 * payload fill and the L4 header with its checksum. Last come an optional custom checksum and the
 * expected RSS hash and queue. Every random value comes from qz::crtRand in a fixed order, so one
 * seed gives the same frames. The ones'-complement helpers and the Toeplitz hash are also
 * exported, and g_payloadCounter is shared and advanced once per frame.
 */
#include "PacketGenerator.h"

#include <cstring>
#include <vector>

#include "ProgramState.h"
#include "qz/random.h"

namespace loopwarden {

// The verification key published with Receive Side Scaling.
const uint8_t g_rssKey[40] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
                              0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
                              0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa};
// Indexed by the low 7 bits of a frame's expected hash. The entry plus the context's
// receiveQueueBase gives the expected receive queue.
uint8_t g_rssQueueTable[128] = {};

namespace {

constexpr uint16_t ETHERTYPE_IPV4 = 0x0800;
constexpr uint16_t ETHERTYPE_IPV6 = 0x86DD;
constexpr uint16_t ETHERTYPE_VLAN = 0x8100;
constexpr uint8_t PROTOCOL_TCP = 6;
constexpr uint8_t PROTOCOL_UDP = 17;
constexpr uint8_t PROTOCOL_NONE_V4 = 136;
constexpr uint8_t NEXT_HEADER_NONE = 59;
constexpr uint16_t TEST_PORT = 138;
constexpr uint8_t IPV4_TTL = 128;
constexpr uint32_t ETHERNET_HEADER = 14;
constexpr uint32_t VLAN_TAG = 4;
constexpr uint32_t LLC_SNAP = 8;
constexpr uint32_t CUSTOM_XSUM_RESERVE = 2;
constexpr uint32_t IPV4_HEADER = 20;
constexpr uint32_t IPV6_HEADER = 40;
constexpr uint32_t UDP_HEADER = 8;
constexpr uint32_t TCP_HEADER = 20;
constexpr uint32_t TCP_MSS_OPTION = 4;

constexpr uint32_t MIN_TCP_MSS = 536;
constexpr uint32_t ETHERNET_MTU = 1500;
constexpr uint32_t MTU_REDUCTION_LIMIT = 2000;

int crandom() { return qz::crtRand(); }

// The MTU the frames are made for: the context's (Ethernet's when it has
// none), lowered by whole hundreds to at most 2000 when the context asks for
// the reduction.
uint32_t generatorMtu(const AppAdapter* context) {
  uint32_t mtu = context->mtu != 0 ? context->mtu : ETHERNET_MTU;
  if (context->mtuReduction != 0 && mtu > MTU_REDUCTION_LIMIT) {
    mtu -= (mtu - MTU_REDUCTION_LIMIT + 99) / 100 * 100;
  }
  return mtu;
}

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value >> 16);
  put16(at + 2, value);
}

// One of the kinds whose capability bit is set; the first kind when none is.
int pickAllowed(const std::vector<std::pair<int, int>>& kindsAndBits, uint8_t mask) {
  std::vector<int> allowed;
  for (const auto& [kind, bit] : kindsAndBits) {
    if ((mask & (1u << bit)) != 0) {
      allowed.push_back(kind);
    }
  }
  if (allowed.empty()) {
    return kindsAndBits.front().first;
  }
  return allowed[static_cast<size_t>(crandom()) % allowed.size()];
}

// An override flag returns the context's EtherType as it stands. Otherwise a random value from
// 0x0600 to 0xFFFF is drawn. The IPv4, IPv6 and VLAN types are moved to neighbouring values, so
// the frame is never parsed as IP or tagged, and three more listed types are moved likewise.
uint16_t otherEtherType(const AppAdapter* context, uint32_t flags) {
  if ((flags & (OPT_ETHERTYPE_OVERRIDE | OPT_ETHERTYPE_OVERRIDE_2)) != 0) {
    return context->etherTypeOverride;
  }
  uint16_t type = static_cast<uint16_t>(0x0600 + crandom() % (0x10000 - 0x0600));
  switch (type) {
  case ETHERTYPE_IPV4:
  case ETHERTYPE_IPV6: return 0x8105;
  case ETHERTYPE_VLAN: return 0x8104;
  case 0x8808: return 0x8807;
  case 0x88F7: return 0x88F6;
  case 0x88CC: return 0x88CD;
  default: return type;
  }
}

// A random chain of IPv6 extension headers, each 8 bytes (authentication 16),
// ending in the given next header. Returns the chain's bytes.
std::vector<uint8_t> buildIpv6Extensions(uint8_t finalNextHeader, uint8_t& firstNextHeader) {
  static constexpr uint8_t kinds[] = {43, 44, 51, 60};
  std::vector<uint8_t> chosen;
  for (uint8_t kind : kinds) {
    if (crandom() % 2 == 0) {
      chosen.push_back(kind);
    }
  }
  std::vector<uint8_t> chain;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const uint8_t next = i + 1 < chosen.size() ? chosen[i + 1] : finalNextHeader;
    const size_t at = chain.size();
    if (chosen[i] == 51) {
      chain.resize(at + 16, 0);
      chain[at] = next;
      chain[at + 1] = 2;  // length in 4-byte units, minus 2
      put32(&chain[at + 4], static_cast<uint32_t>(crandom()));
    } else {
      chain.resize(at + 8, 0);
      chain[at] = next;
      if (chosen[i] == 43) {
        chain[at + 2] = 0;  // routing type 0, no segments left
      } else if (chosen[i] == 44) {
        put32(&chain[at + 4], static_cast<uint32_t>(crandom()));
      } else {
        chain[at + 2] = 1;  // PadN over the remaining 6 bytes
        chain[at + 3] = 4;
      }
    }
  }
  firstNextHeader = chosen.empty() ? finalNextHeader : chosen.front();
  return chain;
}

// pseudo is already the complement of the pseudo-header sum, so ~pseudo stored in the field is the
// sum itself. The length bytes after l4 (header plus payload) must already be written.
uint16_t l4Checksum(uint8_t* l4, size_t length, uint16_t pseudo, size_t checksumAt) {
  // The field holds the pseudo-header sum, so one sum covers all three parts.
  put16(l4 + checksumAt, static_cast<uint16_t>(~pseudo));
  return static_cast<uint16_t>(~foldChecksum(onesComplementAdd(0, l4, length)));
}

} // namespace

// Adds big-endian 16-bit words, with an odd last byte taken as the high byte of a zero-padded
// word. Carries are folded at each step, and the result is not complemented.
uint32_t onesComplementAdd(uint32_t sum, const uint8_t* data, size_t length) {
  for (size_t i = 0; i + 1 < length; i += 2) {
    sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  if ((length & 1) != 0) {
    sum += static_cast<uint32_t>(data[length - 1] << 8);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum;
}

// Repeats the fold until no carry remains. For example, 0x2FFFF becomes 0x10001 and then 0x0002.
uint16_t foldChecksum(uint32_t sum) {
  while ((sum >> 16) != 0) {
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint16_t>(sum);
}

// Returns the complement of the folded sum, which l4Checksum complements back. Only the low 16
// bits of length count.
uint16_t ipv4PseudoHeaderSum(const uint8_t* source, const uint8_t* destination, uint8_t protocol, uint32_t length) {
  uint32_t sum = onesComplementAdd(0, source, 4);
  sum = onesComplementAdd(sum, destination, 4);
  sum += protocol;
  sum += length & 0xFFFF;
  return static_cast<uint16_t>(~foldChecksum(sum));
}

uint16_t ipv6PseudoHeaderSum(const uint8_t* source, const uint8_t* destination, uint8_t nextHeader, uint32_t length) {
  uint32_t sum = onesComplementAdd(0, source, 16);
  sum = onesComplementAdd(sum, destination, 16);
  sum += length >> 16;
  sum += length & 0xFFFF;
  sum += nextHeader;
  return static_cast<uint16_t>(~foldChecksum(sum));
}

// Sums a copy with the checksum field cleared. The header passed in may already hold a checksum,
// and it is left unchanged.
uint16_t ipv4HeaderChecksum(const uint8_t* header, size_t length) {
  std::vector<uint8_t> copy(header, header + length);
  copy[10] = 0;
  copy[11] = 0;
  return static_cast<uint16_t>(~foldChecksum(onesComplementAdd(0, copy.data(), copy.size())));
}

// optionLength must be a multiple of 4 because the IHL nibble is length/4. The 0 to 40 bytes
// planLayers chooses give an IHL of 5 to 15.
size_t buildIpv4Header(uint8_t* header, size_t optionLength, uint16_t totalLength, uint16_t identification,
                       uint16_t fragment, uint8_t ttl, uint8_t protocol, const uint8_t* source,
                       const uint8_t* destination, bool leaveChecksum) {
  const size_t length = IPV4_HEADER + optionLength;
  header[0] = static_cast<uint8_t>(0x40 | (length / 4));
  header[1] = 0;
  put16(header + 2, totalLength);
  // The identification goes out in the sender's own byte order.
  header[4] = static_cast<uint8_t>(identification);
  header[5] = static_cast<uint8_t>(identification >> 8);
  put16(header + 6, fragment);
  header[8] = ttl;
  header[9] = protocol;
  header[10] = 0;
  header[11] = 0;
  std::memcpy(header + 12, source, 4);
  std::memcpy(header + 16, destination, 4);
  std::memset(header + IPV4_HEADER, 1, optionLength);  // no-operation options
  if (!leaveChecksum) {
    put16(header + 10, ipv4HeaderChecksum(header, length));
  }
  return length;
}

size_t buildIpv6Header(uint8_t* header, uint16_t payloadLength, uint8_t nextHeader, const uint8_t* source,
                       const uint8_t* destination) {
  // Version 6, a random traffic class and a random 20-bit flow label fill the first word. The hop
  // limit is random from 1 to 255, never 0.
  const uint32_t trafficClass = static_cast<uint32_t>(crandom()) & 0xFF;
  const uint32_t flowLabel = (static_cast<uint32_t>(crandom()) << 5 ^ static_cast<uint32_t>(crandom())) & 0xFFFFF;
  put32(header, 6u << 28 | trafficClass << 20 | flowLabel);
  put16(header + 4, payloadLength);
  header[6] = nextHeader;
  header[7] = static_cast<uint8_t>(1 + crandom() % 255);
  std::memcpy(header + 8, source, 16);
  std::memcpy(header + 24, destination, 16);
  return IPV6_HEADER;
}

// The sequence, acknowledgement and window are random. The checksum and urgent pointer start as
// zero, and the MSS option is added only with withMss.
size_t buildTcpHeader(uint8_t* header, uint16_t sourcePort, uint16_t destinationPort, bool withMss, uint16_t mss) {
  const size_t length = TCP_HEADER + (withMss ? TCP_MSS_OPTION : 0);
  put16(header, sourcePort);
  put16(header + 2, destinationPort);
  put32(header + 4, static_cast<uint32_t>(crandom()) << 16 | static_cast<uint32_t>(crandom()));
  put32(header + 8, static_cast<uint32_t>(crandom()) << 16 | static_cast<uint32_t>(crandom()));
  header[12] = static_cast<uint8_t>((length / 4) << 4);
  header[13] = 0x18;  // PSH, ACK
  put16(header + 14, static_cast<uint16_t>(crandom()));
  put16(header + 16, 0);
  put16(header + 18, 0);
  if (withMss) {
    header[20] = 2;
    header[21] = 4;
    put16(header + 22, mss);
  }
  return length;
}

// Shifts the whole array left by one bit, carrying each byte's top bit from the next byte in. The
// last byte takes in a zero.
void shiftRssKeyWindow(uint8_t* window, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t carry = i + 1 < length ? static_cast<uint8_t>(window[i + 1] >> 7) : 0;
    window[i] = static_cast<uint8_t>(window[i] << 1 | carry);
  }
}

// For each input bit, most significant first, a set bit XORs the window's top 32 bits into the
// hash, then the window slides one bit. The 40-byte key covers 36 bytes of input, as much as
// expectRss passes for IPv6 with ports.
uint32_t toeplitzHash(const uint8_t* input, size_t length) {
  uint8_t window[sizeof(g_rssKey)];
  std::memcpy(window, g_rssKey, sizeof(window));
  uint32_t hash = 0;
  for (size_t i = 0; i < length; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      if ((input[i] >> bit & 1) != 0) {
        hash ^= static_cast<uint32_t>(window[0]) << 24 | static_cast<uint32_t>(window[1]) << 16 |
                static_cast<uint32_t>(window[2]) << 8 | window[3];
      }
      shiftRssKeyWindow(window, sizeof(window));
    }
  }
  return hash;
}

// The capability bits are 0 Ethernet II, 1 802.3, 2 SNAP, 4 IPv4, 5 IPv6, 6 TCP and 7 UDP. The
// options are changed in place, so the caller sees the chosen kinds. Large send is dropped for
// every link type except Ethernet II.
void resolvePacketOptions(PacketOptions* options, uint8_t capabilityMask) {
  if (options->vlanKind == VLAN_RANDOM) {
    options->vlanKind = crandom() % 3;
  }
  if (options->l2Kind == L2_RANDOM_ANY) {
    options->l2Kind = pickAllowed({{L2_ETHERNET_II, 0}, {L2_802_3, 1}, {L2_SNAP, 2}}, capabilityMask);
  } else if (options->l2Kind == L2_RANDOM_IP) {
    options->l2Kind = pickAllowed({{L2_ETHERNET_II, 0}, {L2_SNAP, 2}}, capabilityMask);
  }
  if (options->l3Kind == L3_RANDOM_IP) {
    options->l3Kind = pickAllowed({{L3_IPV4, 4}, {L3_IPV6, 5}}, capabilityMask);
  }
  if (options->l4Kind == L4_RANDOM) {
    options->l4Kind = pickAllowed({{L4_TCP, 6}, {L4_UDP, 7}}, capabilityMask);
  }
  if (options->l2Kind != L2_ETHERNET_II) {
    options->optionFlags &= ~OPT_LARGE_SEND;
  }
}

namespace {

// What a frame's resolved options make of it: its layers, their lengths and
// the frame's length, all settled before the bytes after the link header are
// written. Each step below draws its random values in the order the frames of
// a seed depend on: link header, layer plan, length, IP, L4, custom checksum.
struct FramePlan {
  const AppAdapter* context = nullptr;
  const PacketOptions* options = nullptr;
  uint32_t opts = 0;
  bool fixed = false;
  bool fragment = false;
  bool carriesIp = false;
  bool ipv6 = false;
  bool l4 = false;
  bool tcp = false;
  bool largeSend = false;
  bool custom = false;
  uint32_t typeOrLengthAt = 0;  // where the EtherType or 802.3 length goes
  // Bytes from the start of the frame through the EtherType or length field, plus LLC/SNAP when
  // present.
  uint32_t l2Length = 0;
  uint16_t etherType = 0;
  size_t ipOptions = 0;
  std::vector<uint8_t> extensions;  // IPv6 extension headers
  uint8_t ipv6Next = 0;
  uint8_t l4Protocol = 0;
  // The IP header with its options or IPv6 extensions, or 0 when the frame carries no IP.
  uint32_t l3Length = 0;
  uint32_t l4Length = 0;
  // The whole frame, including the tail and any custom-checksum reserve.
  uint32_t length = 0;
  // Fill bytes after the L4 header, or after the IP header when there is none.
  uint32_t payload = 0;
  uint32_t l4Bytes() const { return l4Length + payload; }
};

// Plain 802.3 and L3_OTHER frames carry no IP. A fragment carries no L4 header, and an L4 header
// needs IP.
FramePlan startPlan(const AppAdapter* context, const PacketOptions* options) {
  const uint32_t opts = options->optionFlags;
  FramePlan plan;
  plan.context = context;
  plan.options = options;
  plan.opts = opts;
  plan.fixed = (opts & OPT_FIXED_FIELDS) != 0;
  plan.fragment = (opts & OPT_IP_FRAGMENT) != 0;
  plan.carriesIp = options->l2Kind != L2_802_3 && options->l3Kind != L3_OTHER;
  plan.ipv6 = plan.carriesIp && options->l3Kind == L3_IPV6;
  plan.l4 = plan.carriesIp && options->l4Kind != L4_NONE && !plan.fragment;
  plan.tcp = plan.l4 && options->l4Kind == L4_TCP;
  plan.largeSend = (opts & OPT_LARGE_SEND) != 0;
  plan.custom = (opts & OPT_CUSTOM_XSUM) != 0;
  return plan;
}

// The addresses and the VLAN tag; the EtherType or length comes once the
// frame's length is known.
void startLinkHeader(uint8_t* frame, FramePlan& plan, PacketDesc* desc) {
  std::memcpy(frame, plan.context->destinationMac, 6);
  std::memcpy(frame + 6, plan.context->sourceMac, 6);
  plan.l2Length = 12;
  if (plan.options->vlanKind == VLAN_IN_FRAME) {
    desc->vlanTag = static_cast<uint16_t>(crandom());
    put16(frame + 12, ETHERTYPE_VLAN);
    put16(frame + 14, desc->vlanTag);
    desc->flags |= PKT_TYPE_VLAN;
    plan.l2Length += VLAN_TAG;
  } else if (plan.options->vlanKind == VLAN_INSERT) {
    desc->vlanTag = static_cast<uint16_t>(crandom());
    desc->flags |= PKT_TYPE_VLAN_INSERT;
  }
  plan.typeOrLengthAt = plan.l2Length;
  plan.l2Length += 2;
  if (plan.options->l2Kind == L2_SNAP) {
    plan.l2Length += LLC_SNAP;
    desc->flags |= PKT_TYPE_SNAP;
  } else if (plan.options->l2Kind == L2_802_3) {
    desc->flags |= PKT_TYPE_802_3;
  } else {
    desc->flags |= PKT_TYPE_ETHERNET_II;
  }
}

// What follows the link header: the EtherType, the IP options or IPv6
// extension headers, and the lengths of the layers.
void planLayers(FramePlan& plan) {
  if (plan.options->l2Kind != L2_802_3) {
    plan.etherType = !plan.carriesIp ? otherEtherType(plan.context, plan.opts)
                     : plan.ipv6     ? ETHERTYPE_IPV6
                                     : ETHERTYPE_IPV4;
  }
  if (plan.carriesIp && !plan.ipv6 && plan.context->noIpOptions == 0 && !plan.fixed) {
    plan.ipOptions = static_cast<size_t>(crandom() % 11) * 4;
  }
  plan.l4Protocol = plan.tcp ? PROTOCOL_TCP : plan.l4 ? PROTOCOL_UDP : (plan.ipv6 ? NEXT_HEADER_NONE : PROTOCOL_NONE_V4);
  if (plan.ipv6) {
    plan.extensions = buildIpv6Extensions(plan.l4Protocol, plan.ipv6Next);
  }
  plan.l3Length = !plan.carriesIp ? 0
                  : plan.ipv6     ? IPV6_HEADER + static_cast<uint32_t>(plan.extensions.size())
                                  : IPV4_HEADER + static_cast<uint32_t>(plan.ipOptions);
  plan.l4Length = !plan.l4 ? 0 : plan.tcp ? TCP_HEADER + (plan.largeSend ? TCP_MSS_OPTION : 0) : UDP_HEADER;
}

// A large send's length lies in its own range; any other frame grows from its
// headers and tail to at most FRAME_MAX_LENGTH, unless they already exceed it.
void planLength(FramePlan& plan, PacketDesc* desc) {
  const uint32_t minimum = plan.l2Length + FRAME_TAIL_LENGTH + (plan.custom ? CUSTOM_XSUM_RESERVE : 0) +
                           plan.l3Length + plan.l4Length;
  plan.length = minimum;
  if (plan.largeSend) {
    plan.length =
        LARGE_SEND_MIN_LENGTH + static_cast<uint32_t>(crandom()) % (LARGE_SEND_MAX_LENGTH - LARGE_SEND_MIN_LENGTH + 1);
    desc->flags |= PKT_TYPE_LSO;
  } else if (minimum <= FRAME_MAX_LENGTH) {
    plan.length = minimum + static_cast<uint32_t>(crandom()) % (FRAME_MAX_LENGTH - minimum + 1);
  }
  plan.payload = plan.length > minimum ? plan.length - minimum : 0;
}

// The EtherType, or the 802.3 length with LLC/SNAP.
void finishLinkHeader(uint8_t* frame, const FramePlan& plan) {
  const PacketOptions* options = plan.options;
  if (options->l2Kind == L2_ETHERNET_II) {
    put16(frame + plan.typeOrLengthAt, plan.etherType);
    return;
  }
  put16(frame + plan.typeOrLengthAt,
        plan.length - ETHERNET_HEADER - (options->vlanKind == VLAN_IN_FRAME ? VLAN_TAG : 0));
  if (options->l2Kind == L2_SNAP) {
    uint8_t* snap = frame + plan.typeOrLengthAt + 2;
    snap[0] = 0xAA;
    snap[1] = 0xAA;
    snap[2] = 0x03;
    snap[3] = snap[4] = snap[5] = 0;
    put16(snap + 6, plan.etherType);
  }
}

// Returns the pseudo-header sum for the L4 checksum.
uint16_t writeIpv4Header(uint8_t* ip, const FramePlan& plan, PacketDesc* desc) {
  const AppAdapter* context = plan.context;
  const uint16_t identification = static_cast<uint16_t>(crandom());
  uint16_t fragmentField = crandom() % 2 == 0 ? 0x4000 : 0;
  if (plan.fragment) {
    fragmentField = static_cast<uint16_t>(0x2000 | (crandom() & 0x1FFF));
  }
  const uint8_t ttl = plan.fixed ? 1 : IPV4_TTL;
  const uint16_t total = static_cast<uint16_t>(plan.l3Length + plan.l4Bytes());
  buildIpv4Header(ip, plan.ipOptions, total, identification, fragmentField, ttl, plan.l4Protocol, context->sourceIp,
                  context->destinationIp, false);
  const uint16_t checksum = ipv4HeaderChecksum(ip, plan.l3Length);
  desc->softwareChecksum = checksum;
  if ((plan.opts & OPT_IP_XSUM_OFFLOAD) != 0) {
    put16(ip + 10, 0);
    desc->flags |= PKT_TYPE_IP_XSUM;
  } else if ((plan.opts & OPT_WRONG_IP_XSUM) != 0) {
    put16(ip + 10, static_cast<uint16_t>(~checksum));
    desc->flags |= PKT_TYPE_IPXSUM_ERR;
  }
  desc->flags |= PKT_TYPE_IPV4;
  return ipv4PseudoHeaderSum(context->sourceIp, context->destinationIp, plan.l4Protocol, plan.l4Bytes());
}

// Returns the pseudo-header sum for the L4 checksum.
uint16_t writeIpv6Header(uint8_t* ip, const FramePlan& plan, PacketDesc* desc) {
  const AppAdapter* context = plan.context;
  buildIpv6Header(ip, static_cast<uint16_t>(plan.extensions.size() + plan.l4Bytes()), plan.ipv6Next, context->sourceIp,
                  context->destinationIp);
  if (!plan.extensions.empty()) {
    std::memcpy(ip + IPV6_HEADER, plan.extensions.data(), plan.extensions.size());
  }
  desc->flags |= PKT_TYPE_IPV6;
  return ipv6PseudoHeaderSum(context->sourceIp, context->destinationIp, plan.l4Protocol, plan.l4Bytes());
}

// The TCP or UDP header and its checksum, filled, left out, wrong or left to
// the controller as the options ask.
void writeL4Header(uint8_t* l4Header, const FramePlan& plan, uint16_t pseudo, PacketDesc* desc) {
  const AppAdapter* context = plan.context;
  const uint16_t destinationPort = plan.fixed ? context->portOverride : TEST_PORT;
  size_t checksumAt = 6;
  if (plan.tcp) {
    const uint32_t mtu = generatorMtu(context);
    const uint32_t headers = plan.l3Length + TCP_HEADER;
    const uint32_t maxMss = mtu > headers + MIN_TCP_MSS ? mtu - headers : MIN_TCP_MSS;
    desc->tcpMss = static_cast<uint16_t>(MIN_TCP_MSS + static_cast<uint32_t>(crandom()) % (maxMss - MIN_TCP_MSS + 1));
    buildTcpHeader(l4Header, static_cast<uint16_t>(crandom()), destinationPort, plan.largeSend, desc->tcpMss);
    checksumAt = 16;
    desc->flags |= PKT_TYPE_TCP;
  } else {
    put16(l4Header, TEST_PORT);
    put16(l4Header + 2, destinationPort);
    put16(l4Header + 4, plan.l4Bytes());
    desc->flags |= PKT_TYPE_UDP;
  }
  uint16_t checksum = l4Checksum(l4Header, plan.l4Bytes(), pseudo, checksumAt);
  if (!plan.tcp && checksum == 0) {
    checksum = 0xFFFF;  // 0 means "no checksum" for UDP
  }
  desc->softwareL4Checksum = checksum;
  if ((plan.opts & OPT_L4_XSUM_OFFLOAD) != 0) {
    desc->flags |= PKT_TYPE_L4_XSUM;  // the pseudo-header sum stays for the controller
  } else if (plan.tcp && (plan.opts & OPT_TCP_XSUM_NOT_FILLED) != 0) {
    put16(l4Header + checksumAt, 0);
  } else if ((plan.opts & OPT_WRONG_L4_XSUM) != 0) {
    put16(l4Header + checksumAt, static_cast<uint16_t>(~checksum));
    desc->flags |= PKT_TYPE_L4XSUM_ERR;
  } else {
    put16(l4Header + checksumAt, checksum);
  }
}

// Summed from an even position in the headers or payload to the frame's end;
// stored at another even position, after the datagram (in the bytes kept for
// it or the tail), where it changes no header and no checksum that covers one.
void addCustomChecksum(uint8_t* frame, uint32_t datagramEnd, const FramePlan& plan, PacketDesc* desc) {
  const uint32_t length = plan.length;
  const uint32_t firstPosition = datagramEnd + (datagramEnd & 1);
  if (datagramEnd < 2 || firstPosition + 2 > length) {
    desc->customChecksumStart = 0xFFFF;
    desc->customChecksumPosition = 0xFFFF;
    return;
  }
  const uint32_t start = 2 * (static_cast<uint32_t>(crandom()) % (datagramEnd / 2));
  const uint32_t position = firstPosition + 2 * (static_cast<uint32_t>(crandom()) % ((length - firstPosition) / 2));
  put16(frame + position, 0);
  const uint16_t checksum = static_cast<uint16_t>(~foldChecksum(onesComplementAdd(0, frame + start, length - start)));
  put16(frame + position, checksum);
  desc->customChecksumStart = static_cast<uint16_t>(start);
  desc->customChecksumPosition = static_cast<uint16_t>(position);
  desc->softwareChecksum = checksum;
  desc->flags |= PKT_TYPE_CUSTOM_XSUM;
}

// The Toeplitz hash of the addresses (and the ports) and the queue it picks.
void expectRss(const uint8_t* l4Header, const FramePlan& plan, PacketDesc* desc) {
  const AppAdapter* context = plan.context;
  uint8_t input[36];
  const size_t addressLength = plan.ipv6 ? 16 : 4;
  std::memcpy(input, context->sourceIp, addressLength);
  std::memcpy(input + addressLength, context->destinationIp, addressLength);
  size_t inputLength = 2 * addressLength;
  if (plan.l4) {
    std::memcpy(input + inputLength, l4Header, 4);
    inputLength += 4;
  }
  desc->expectedRssHash = toeplitzHash(input, inputLength);
  desc->expectedReceiveQueue =
      static_cast<uint16_t>(g_rssQueueTable[desc->expectedRssHash & 0x7F] + context->receiveQueueBase);
}

} // namespace

// The caller owns the new descriptor and must free it with delete. frame must hold the planned
// length, which can reach LARGE_SEND_MAX_LENGTH. The order matters: the payload goes in before the
// L4 checksum sums it, and the L4 header before the custom checksum covers it. RSS reads the ports
// from the written header.
int generatePacket(KoraDeviceWin*, AppAdapter* context, PacketOptions* options, uint8_t* frame, PacketDesc** out) {
  auto* desc = new PacketDesc{};
  *out = desc;
  resolvePacketOptions(options, static_cast<uint8_t>(context->optionCapabilityMask));
  FramePlan plan = startPlan(context, options);
  startLinkHeader(frame, plan, desc);
  planLayers(plan);
  planLength(plan, desc);
  finishLinkHeader(frame, plan);

  uint8_t* ip = frame + plan.l2Length;
  uint8_t* l4Header = ip + plan.l3Length;
  uint8_t* fill = l4Header + plan.l4Length;
  uint16_t pseudo = 0;
  if (plan.carriesIp) {
    pseudo = plan.ipv6 ? writeIpv6Header(ip, plan, desc) : writeIpv4Header(ip, plan, desc);
  }
  // Every payload byte of a frame holds the same counter value, and the next frame gets the next
  // value.
  std::memset(fill, g_payloadCounter, plan.payload);
  ++g_payloadCounter;
  if (plan.l4) {
    writeL4Header(l4Header, plan, pseudo, desc);
  }
  if (plan.custom) {
    // The datagram ends after the payload, so the tail and any reserved bytes lie beyond it for
    // the custom field.
    addCustomChecksum(frame, static_cast<uint32_t>(fill - frame) + plan.payload, plan, desc);
  }
  if ((plan.opts & OPT_RSS) != 0 && plan.carriesIp) {
    expectRss(l4Header, plan, desc);
  }

  desc->packetLength = plan.length;
  desc->buffers[0] = {frame, plan.length};
  // Null data marks the second buffer unused; the checker's length and byte gathering skip it.
  desc->buffers[1] = {nullptr, plan.length};
  return 0;
}

} // namespace loopwarden
