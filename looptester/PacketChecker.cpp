/*
 * Checks a looped-back run by walking the transmit and receive descriptor lists in step and
 * comparing each pair. Each pair is first checked for receive-error flags and unsupported double
 * VLAN tagging. Next its lengths are checked, allowing for a stripped or inserted tag and wire
 * padding. Finally the bytes are compared, skipping the 2-byte checksum fields the controller may
 * fill in or flag. ipHeaderOffset and l4HeaderOffset parse the received frame to find those
 * fields. checkLengths trims the receive descriptor's length in place, so the byte comparison only
 * covers the bytes that were sent.
 */
#include "PacketChecker.h"

#include <algorithm>
#include <vector>

#include "ConsoleOutput.h"

namespace loopwarden {
namespace {

constexpr uint32_t VLAN_TAG = 4;

uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// Where the EtherType of an IP frame stands, or -1.
int ipEtherTypeOffset(const uint8_t* frame, uint32_t length) {
  // For example, an untagged Ethernet II frame gives 12 and a tagged one 16. A value below 0x0600
  // is an 802.3 length: the 6 LLC/SNAP bytes after it put the EtherType at 20, or 24 when tagged.
  uint32_t at = 12;
  if (length >= at + 2 && get16(frame + at) == 0x8100) {
    at += VLAN_TAG;
  }
  if (length < at + 2) {
    return -1;
  }
  if (get16(frame + at) < 0x0600) {
    at += 8;  // 802.3 length, then LLC/SNAP with the EtherType at its end
  }
  return length >= at + 2 ? static_cast<int>(at) : -1;
}

struct Pair {
  PacketDesc* tx;
  PacketDesc* rx;
};

// The received bytes as one run (a descriptor may hold them in two buffers).
std::vector<uint8_t> receivedBytes(const PacketDesc* rx) {
  std::vector<uint8_t> bytes;
  for (const PacketBuffer& buffer : rx->buffers) {
    if (buffer.data != nullptr) {
      bytes.insert(bytes.end(), buffer.data, buffer.data + buffer.length);
    }
  }
  return bytes;
}

uint32_t bufferLength(const PacketDesc* desc) {
  uint32_t total = 0;
  for (const PacketBuffer& buffer : desc->buffers) {
    if (buffer.data != nullptr) {
      total += buffer.length;
    }
  }
  return total;
}

// Prints each receive-error flag that is set. It returns true, failing the pair, when any bit of
// PKT_TYPE_RECEIVE_ERRORS is set.
bool reportReceiveErrors(const PacketDesc* tx, const PacketDesc* rx) {
  const uint32_t flags = rx->flags;
  if ((flags & PKT_TYPE_RECEIVE_ERRORS) == 0) {
    return false;
  }
  if ((flags & PKT_TYPE_INCOMPLETE_ERR) != 0) {
    printLine("PKT_TYPE_INCOMPLETE_ERR... length [%u-%u], dump...\n", tx->packetLength, rx->packetLength);
  }
  if ((flags & PKT_TYPE_IPXSUM_ERR) != 0) {
    printYellow("PKT_TYPE_IPXSUM_ERR... \n");
  }
  if ((flags & PKT_TYPE_L4XSUM_ERR) != 0) {
    printYellow("PKT_TYPE_L4XSUM_ERR...\n");
  }
  if ((flags & PKT_TYPE_802_3_LEN_ERR) != 0) {
    printYellow("PKT_TYPE_802_3_LEN_ERR...\n");
  }
  if ((flags & PKT_TYPE_CRC_ERR) != 0) {
    printYellow("PKT_TYPE_CRC_ERR...\n");
  }
  if ((flags & PKT_TYPE_RX_ERR) != 0) {
    printYellow("PKT_TYPE_RX_ERR...\n");
  }
  return true;
}

// The received length that the transmit length and the tag handling lead to,
// with short frames taken at the length sent (the wire pads them). The cut
// only ever shortens: a received frame is never taken as longer than it is.
bool checkLengths(const AppAdapter* context, const PacketDesc* tx, PacketDesc* rx) {
  const bool inFrame = (tx->flags & PKT_TYPE_VLAN) != 0;
  const bool inserted = (tx->flags & PKT_TYPE_VLAN_INSERT) != 0;
  const bool strip = context->vlanStrip != 0;
  const int64_t t = tx->packetLength;
  int expected = 0;
  int64_t shortLimit = 60;
  int64_t shortLength = t;
  if (inFrame && strip) {
    expected = 4;
    shortLimit = 64;
    shortLength = t - 4;
  } else if (inserted && !strip) {
    expected = -4;
    shortLength = t + 4;
  } else if (inFrame) {
    shortLimit = 64;
  }
  if (t <= shortLimit && shortLength < rx->packetLength) {
    rx->packetLength = static_cast<uint32_t>(shortLength);
    rx->buffers[0].length = std::min(rx->buffers[0].length, static_cast<uint32_t>(shortLength));
  }
  const int64_t r = rx->packetLength;
  if (t - r != expected) {
    printLine("Packet length of TX and RX inequal. txPktLen =%u, rxPktLen =%u\n", tx->packetLength, rx->packetLength);
    return false;
  }
  return true;
}

// The offsets of the 2-byte fields that the comparison skips; false when one
// of them cannot be found.
bool skippedFields(const PacketDesc* tx, const uint8_t* frame, uint32_t length, std::vector<uint32_t>& skip) {
  if ((tx->flags & (PKT_TYPE_IP_XSUM | PKT_TYPE_IPXSUM_ERR)) != 0) {
    const int ip = ipHeaderOffset(frame, length);
    if (ip < 0) {
      printYellow("Failed to get IP xsum offset\n");
      return false;
    }
    skip.push_back(static_cast<uint32_t>(ip) + 10);
  }
  if ((tx->flags & (PKT_TYPE_L4_XSUM | PKT_TYPE_L4XSUM_ERR)) != 0) {
    const int l4 = l4HeaderOffset(frame, length);
    if (l4 < 0) {
      printYellow("Failed to get L4 xsum offset\n");
      return false;
    }
    skip.push_back(static_cast<uint32_t>(l4) + ((tx->flags & PKT_TYPE_TCP) != 0 ? 16 : 6));
  }
  if ((tx->flags & PKT_TYPE_CUSTOM_XSUM) != 0) {
    if (tx->customChecksumPosition == 0xFFFF || tx->customChecksumPosition + 2u > length) {
      printYellow("Failed to get custom xsum offset\n");
      return false;
    }
    skip.push_back(tx->customChecksumPosition);
  }
  return true;
}

// Each skipped offset covers its byte and the next one.
bool isSkipped(const std::vector<uint32_t>& skip, uint32_t offset) {
  for (uint32_t at : skip) {
    if (offset == at || offset == at + 1) {
      return true;
    }
  }
  return false;
}

// i and j advance separately so the 4 tag bytes at offset 12 are passed over on whichever side
// carries them. Skipped fields are found by their receive offset, and both sides then step 2
// bytes. c is used only in messages.
bool comparePair(AppAdapter* context, PacketDesc* tx, PacketDesc* rx, uint16_t c) {
  if (reportReceiveErrors(tx, rx)) {
    return false;
  }
  const bool inFrame = (tx->flags & PKT_TYPE_VLAN) != 0;
  const bool inserted = (tx->flags & PKT_TYPE_VLAN_INSERT) != 0;
  if (inFrame && inserted) {
    printYellow("Do not support Vlan-in-Vlan packet...\n");
    return false;
  }
  if (!checkLengths(context, tx, rx)) {
    return false;
  }
  const uint32_t received = bufferLength(rx);
  if (rx->packetLength != received) {
    printLine("Inequal at %d pkt...\n", c);
    printLine("Pkt len != Sum of buf len:%u(%u)\n", rx->packetLength, received);
    return false;
  }
  const std::vector<uint8_t> rxBytes = receivedBytes(rx);
  std::vector<uint32_t> skipRx;
  if (!skippedFields(tx, rxBytes.data(), static_cast<uint32_t>(rxBytes.size()), skipRx)) {
    return false;
  }
  const bool strip = context->vlanStrip != 0;
  const uint8_t* txBytes = tx->buffers[0].data;
  const uint32_t t = tx->packetLength;
  uint32_t i = 0;  // transmit side
  uint32_t j = 0;  // receive side
  // The loop ends at the shorter side. checkLengths has already made the lengths agree up to the
  // tag difference.
  while (i < t && j < rxBytes.size()) {
    if (i == 12 && inFrame && strip) {
      i += VLAN_TAG;
      continue;
    }
    if (j == 12 && inserted && !strip) {
      j += VLAN_TAG;
      continue;
    }
    if (isSkipped(skipRx, j)) {
      i += 2;
      j += 2;
      continue;
    }
    if (txBytes[i] != rxBytes[j]) {
      return false;
    }
    ++i;
    ++j;
  }
  return true;
}

} // namespace

// Only IPv4 (0x0800) and IPv6 (0x86DD) frames have an offset. The header starts right after the
// EtherType.
int ipHeaderOffset(const uint8_t* frame, uint32_t length) {
  const int typeAt = ipEtherTypeOffset(frame, length);
  if (typeAt < 0) {
    printYellow("Failed to get IP header offset.\n");
    return -1;
  }
  const uint16_t type = get16(frame + typeAt);
  if (type != 0x0800 && type != 0x86DD) {
    printYellow("Not a IPv4 or IPv6 packet.\n");
    return -1;
  }
  return typeAt + 2;
}

// For IPv4, the header length comes from the IHL nibble, and the protocol must be TCP (6) or UDP
// (17). For IPv6, extension headers are walked. An authentication header (51) is (len+2)×4 bytes,
// so len 2 gives 16. A fragment header (44) is 8 bytes. Others are (len+1)×8 bytes. The walk stops
// when a header's first 8 bytes would pass the end.
int l4HeaderOffset(const uint8_t* frame, uint32_t length) {
  const int ip = ipHeaderOffset(frame, length);
  if (ip < 0) {
    return -1;
  }
  const uint32_t at = static_cast<uint32_t>(ip);
  if (get16(frame + at - 2) == 0x0800) {
    if (length < at + 20) {
      printYellow("Failed to get lever4 header offset.\n");
      return -1;
    }
    const uint32_t l4 = at + (frame[at] & 0x0F) * 4u;
    if (frame[at + 9] != 6 && frame[at + 9] != 17) {
      printYellow("Failed to get lever4 header offset.\n");
      return -1;
    }
    return static_cast<int>(l4);
  }
  // 255 stands in for a next header that cannot be read, which ends the walk and fails below.
  uint32_t next = length > at + 6 ? frame[at + 6] : 255;
  uint32_t l4 = at + 40;
  while (next == 43 || next == 44 || next == 51 || next == 60 || next == 0) {
    if (length < l4 + 8) {
      break;
    }
    const uint32_t size = next == 51 ? (frame[l4 + 1] + 2u) * 4u : next == 44 ? 8u : (frame[l4 + 1] + 1u) * 8u;
    next = frame[l4];
    l4 += size;
  }
  if ((next != 6 && next != 17) || length < l4 + 8) {
    printYellow("Failed to get lever4 header offset.\n");
    return -1;
  }
  return static_cast<int>(l4);
}

// The lists must hold at least count descriptors. A null before that fails at that index. For
// example, a mismatch at pair 3 returns 3×16+1 = 49.
int cmpPackets(AppAdapter* context, PacketDesc* tx, PacketDesc* rx, uint16_t count) {
  for (uint16_t c = 0; c < count; ++c) {
    if (tx == nullptr || rx == nullptr) {
      printYellow("NULL packet of TX or RX packet...\n");
      return c * 16 + 1;
    }
    if (!comparePair(context, tx, rx, c)) {
      return c * 16 + 1;
    }
    tx = tx->next;
    rx = rx->next;
  }
  return 0;
}

} // namespace loopwarden
